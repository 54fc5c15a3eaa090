/*
 * Expands the record coder macro for IngestInfo, which nests a device list.
 */
#include "api/models/IngestInfo.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::IngestInfo);
