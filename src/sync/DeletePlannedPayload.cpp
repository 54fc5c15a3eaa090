/*
 * Applies the record coder macro to the one-field delete payload.
 */
#include "sync/DeletePlannedPayload.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::sync::DeletePlannedPayload);
