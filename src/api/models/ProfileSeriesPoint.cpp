/*
 * Places the record coder of ProfileSeriesPoint in its own source file.
 */
#include "api/models/ProfileSeriesPoint.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileSeriesPoint);
