/*
 * Applies the record coder macro to MetabolicScheduleOut, the planning result.
 */
#include "api/models/MetabolicScheduleOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicScheduleOut);
