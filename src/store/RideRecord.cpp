/*
 * Applies the record coder macro to the four types RideRecord.h marks compiled.
 */
#include "store/RideRecord.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::store::OverlayEvent);
TALDO_RECORD_CODER(taldo::store::StepAverage);
TALDO_RECORD_CODER(taldo::store::RideSummary);
TALDO_RECORD_CODER(taldo::store::RideRecord);
