/*
 * Places the record coder of RaceFlag in its own source file.
 */
#include "api/models/RaceFlag.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::RaceFlag);
