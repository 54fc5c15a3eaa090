/*
 * Places the record coder of ProfileRaceOut in its own source file.
 */
#include "api/models/ProfileRaceOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileRaceOut);
