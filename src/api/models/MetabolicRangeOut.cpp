/*
 * Applies the record coder macro to MetabolicRangeOut, declared in its header.
 */
#include "api/models/MetabolicRangeOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicRangeOut);
