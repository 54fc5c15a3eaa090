/*
 * Places the record coder of ProfilePerKgOut in its own source file.
 */
#include "api/models/ProfilePerKgOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfilePerKgOut);
