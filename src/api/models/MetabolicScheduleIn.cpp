/*
 * Applies the record coder macro to MetabolicScheduleIn, the planning request.
 */
#include "api/models/MetabolicScheduleIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicScheduleIn);
