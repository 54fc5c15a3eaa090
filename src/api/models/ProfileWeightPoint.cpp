/*
 * Places the record coder of ProfileWeightPoint in its own source file.
 */
#include "api/models/ProfileWeightPoint.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileWeightPoint);
