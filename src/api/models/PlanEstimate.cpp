/*
 * Expands the record coder macro for PlanEstimate in its own source file.
 */
#include "api/models/PlanEstimate.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanEstimate);
