/*
 * Places the record coder of ProfileZoneTableOut in its own source file.
 */
#include "api/models/ProfileZoneTableOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileZoneTableOut);
