/*
 * Applies the record coder macro to TrainerRideRoomOut by its full name.
 */
#include "api/models/TrainerRideRoomOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRideRoomOut);
