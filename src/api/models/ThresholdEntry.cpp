/*
 * Applies the record coder macro to ThresholdEntry by its full name.
 */
#include "api/models/ThresholdEntry.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ThresholdEntry);
