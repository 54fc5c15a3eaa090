/*
 * Applies the record coder macro to TrainerRideOut by its full name.
 */
#include "api/models/TrainerRideOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRideOut);
