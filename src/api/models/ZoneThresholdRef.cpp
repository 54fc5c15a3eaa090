/*
 * Expands the record coder macro for ZoneThresholdRef, apart from the header that declares the
 * type.
 */
#include "api/models/ZoneThresholdRef.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ZoneThresholdRef);
