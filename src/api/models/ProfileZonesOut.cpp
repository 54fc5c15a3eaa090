/*
 * Places the record coder of ProfileZonesOut in its own source file.
 */
#include "api/models/ProfileZonesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileZonesOut);
