/*
 * Applies TALDO_RECORD_CODER to ActivityFuelOut, whose fields its header lists.
 */
#include "api/models/ActivityFuelOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityFuelOut);
