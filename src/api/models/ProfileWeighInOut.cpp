/*
 * Places the record coder of ProfileWeighInOut in its own source file.
 */
#include "api/models/ProfileWeighInOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileWeighInOut);
