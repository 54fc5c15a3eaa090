/*
 * Expands the record coder macro for Health outside its namespace.
 */
#include "api/models/Health.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Health);
