/*
 * Expands the record coder macro for PlanTarget in its own source file.
 */
#include "api/models/PlanTarget.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanTarget);
