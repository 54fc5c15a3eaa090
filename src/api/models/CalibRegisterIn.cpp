/*
 * Expands the record coder macro for CalibRegisterIn outside its namespace.
 */
#include "api/models/CalibRegisterIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibRegisterIn);
