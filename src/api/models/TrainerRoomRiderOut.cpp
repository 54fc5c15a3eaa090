/*
 * Applies the record coder macro to TrainerRoomRiderOut by its full name.
 */
#include "api/models/TrainerRoomRiderOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRoomRiderOut);
