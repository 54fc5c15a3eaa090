/*
 * Expands the record coder macro for PlanSessionPatch in its own source file.
 */
#include "api/models/PlanSessionPatch.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanSessionPatch);
