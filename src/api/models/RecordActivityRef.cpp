/*
 * Places the record coder of RecordActivityRef in its own source file.
 */
#include "api/models/RecordActivityRef.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::RecordActivityRef);
