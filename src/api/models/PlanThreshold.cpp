/*
 * Expands the record coder macro for PlanThreshold in its own source file.
 */
#include "api/models/PlanThreshold.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanThreshold);
