/*
 * Applies the record coder macro to SessionNote by its full name.
 */
#include "api/models/SessionNote.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::SessionNote);
