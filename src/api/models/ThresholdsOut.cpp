/*
 * Applies the record coder macro to ThresholdsOut by its full name.
 */
#include "api/models/ThresholdsOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ThresholdsOut);
