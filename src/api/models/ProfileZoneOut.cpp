/*
 * Places the record coder of ProfileZoneOut in its own source file.
 */
#include "api/models/ProfileZoneOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileZoneOut);
