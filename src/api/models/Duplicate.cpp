/*
 * Expands the record coder macro for Duplicate at global scope.
 */
#include "api/models/Duplicate.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Duplicate);
