/*
 * Applies the record coder macro to TrainerRideLapOut by its full name.
 */
#include "api/models/TrainerRideLapOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerRideLapOut);
