/*
 * Applies the record coder macro to ThresholdActivityRef by its full name.
 */
#include "api/models/ThresholdActivityRef.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ThresholdActivityRef);
