/*
 * Places the record coder of ProfileSeriesOut in its own source file.
 */
#include "api/models/ProfileSeriesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileSeriesOut);
