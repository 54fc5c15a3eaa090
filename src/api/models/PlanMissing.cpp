/*
 * Expands the record coder macro for PlanMissing in its own source file.
 */
#include "api/models/PlanMissing.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanMissing);
