/*
 * Expands the record coder macro for CalibEvaluationOut, the record containing three lists.
 */
#include "api/models/CalibEvaluationOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibEvaluationOut);
