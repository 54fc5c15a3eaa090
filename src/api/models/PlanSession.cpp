/*
 * Expands the record coder macro for PlanSession in its own source file.
 */
#include "api/models/PlanSession.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanSession);
