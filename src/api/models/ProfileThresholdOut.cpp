/*
 * Places the record coder of ProfileThresholdOut in its own source file.
 */
#include "api/models/ProfileThresholdOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileThresholdOut);
