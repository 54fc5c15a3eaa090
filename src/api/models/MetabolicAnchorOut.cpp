/*
 * Applies the record coder macro to MetabolicAnchorOut, declared in its header.
 */
#include "api/models/MetabolicAnchorOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicAnchorOut);
