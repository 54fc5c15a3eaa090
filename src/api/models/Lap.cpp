/*
 * Expands the record coder macro for Lap at global scope.
 */
#include "api/models/Lap.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Lap);
