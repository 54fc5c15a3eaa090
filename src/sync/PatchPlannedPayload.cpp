/*
 * Holds the coder line that pairs with the header's TALDO_COMPILED_RECORD.
 */
#include "sync/PatchPlannedPayload.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::sync::PatchPlannedPayload);
