/*
 * Expands the record coder macro for PlanCompliance in its own source file.
 */
#include "api/models/PlanCompliance.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanCompliance);
