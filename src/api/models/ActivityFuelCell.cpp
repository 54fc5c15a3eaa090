/*
 * Applies TALDO_RECORD_CODER to ActivityFuelCell, whose fields its header lists.
 */
#include "api/models/ActivityFuelCell.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityFuelCell);
