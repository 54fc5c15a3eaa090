/*
 * Expands the record coder macro for CarriedFrom at global scope.
 */
#include "api/models/CarriedFrom.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CarriedFrom);
