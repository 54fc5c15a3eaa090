/*
 * Places the record coder of ProfileWeightOut in its own source file.
 */
#include "api/models/ProfileWeightOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileWeightOut);
