/*
 * Expands the record coder macro for CalibResultOut at global scope.
 */
#include "api/models/CalibResultOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibResultOut);
