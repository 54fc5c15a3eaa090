/*
 * Places the record coder of ProfileOut in its own source file.
 */
#include "api/models/ProfileOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileOut);
