/*
 * Places the record coder of ProfileEventOut in its own source file.
 */
#include "api/models/ProfileEventOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileEventOut);
