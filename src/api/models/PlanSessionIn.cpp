/*
 * Expands the record coder macro for PlanSessionIn in its own source file.
 */
#include "api/models/PlanSessionIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanSessionIn);
