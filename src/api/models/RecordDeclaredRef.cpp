/*
 * Places the record coder of RecordDeclaredRef in its own source file.
 */
#include "api/models/RecordDeclaredRef.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::RecordDeclaredRef);
