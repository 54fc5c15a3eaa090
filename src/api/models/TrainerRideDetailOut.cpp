/*
 * Applies the record coder macro to TrainerRideDetailOut by its full name.
 */
#include "api/models/TrainerRideDetailOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRideDetailOut);
