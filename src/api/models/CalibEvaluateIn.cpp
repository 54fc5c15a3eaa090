/*
 * Expands the record coder macro for CalibEvaluateIn outside its namespace.
 */
#include "api/models/CalibEvaluateIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibEvaluateIn);
