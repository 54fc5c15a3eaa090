/*
 * Expands the record coder macro for CalibProtocolOut, including its free-form structure.
 */
#include "api/models/CalibProtocolOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibProtocolOut);
