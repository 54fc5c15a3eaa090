/*
 * Applies the record coder macro to MetabolicProfileOut, the largest record here.
 */
#include "api/models/MetabolicProfileOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicProfileOut);
