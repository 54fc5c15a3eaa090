/*
 * Applies the record coder macro to ThresholdValue by its full name.
 */
#include "api/models/ThresholdValue.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ThresholdValue);
