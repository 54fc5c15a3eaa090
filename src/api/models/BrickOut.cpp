/*
 * Expands the record coder macro for BrickOut in a single source file.
 */
#include "api/models/BrickOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::BrickOut);
