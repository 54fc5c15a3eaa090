/*
 * Applies the record coder macro to ThresholdVersionOut by its full name.
 */
#include "api/models/ThresholdVersionOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ThresholdVersionOut);
