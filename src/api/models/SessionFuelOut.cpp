/*
 * Applies the record coder macro to SessionFuelOut by its full name.
 */
#include "api/models/SessionFuelOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::SessionFuelOut);
