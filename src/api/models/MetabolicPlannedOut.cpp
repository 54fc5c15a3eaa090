/*
 * Applies the record coder macro to MetabolicPlannedOut, declared in its header.
 */
#include "api/models/MetabolicPlannedOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicPlannedOut);
