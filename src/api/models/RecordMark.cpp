/*
 * Places the record coder of RecordMark in its own source file.
 */
#include "api/models/RecordMark.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::RecordMark);
