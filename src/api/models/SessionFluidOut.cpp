/*
 * Applies the record coder macro to SessionFluidOut by its full name.
 */
#include "api/models/SessionFluidOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::SessionFluidOut);
