/*
 * Applies the record coder macro to TrainerSessionOut by its full name.
 */
#include "api/models/TrainerSessionOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerSessionOut);
