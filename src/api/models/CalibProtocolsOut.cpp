/*
 * Expands the record coder macro for CalibProtocolsOut, the list wrapper.
 */
#include "api/models/CalibProtocolsOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibProtocolsOut);
