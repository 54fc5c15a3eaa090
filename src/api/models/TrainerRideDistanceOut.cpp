/*
 * Applies the record coder macro to TrainerRideDistanceOut by its full name.
 */
#include "api/models/TrainerRideDistanceOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRideDistanceOut);
