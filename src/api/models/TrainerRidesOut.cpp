/*
 * Applies the record coder macro to TrainerRidesOut by its full name.
 */
#include "api/models/TrainerRidesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRidesOut);
