/*
 * Applies the record coder macro to MetabolicOut, which nests many records.
 */
#include "api/models/MetabolicOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicOut);
