/*
 * Expands the record coder macro for Me outside its namespace.
 */
#include "api/models/Me.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Me);
