/*
 * Places the record coder of ProfilePerKgPoint in its own source file.
 */
#include "api/models/ProfilePerKgPoint.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfilePerKgPoint);
