/*
 * Places the record coder of ProfileZoneSetOut in its own source file.
 */
#include "api/models/ProfileZoneSetOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileZoneSetOut);
