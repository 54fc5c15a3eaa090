/*
 * Expands the record coder macro for CalibRegisteredOut, which nests an evaluation.
 */
#include "api/models/CalibRegisteredOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibRegisteredOut);
