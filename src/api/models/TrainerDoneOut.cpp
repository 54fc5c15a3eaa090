/*
 * Applies the record coder macro to TrainerDoneOut by its full name.
 */
#include "api/models/TrainerDoneOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerDoneOut);
