/*
 * Applies the record coder macro to MetabolicPointOut, declared in its header.
 */
#include "api/models/MetabolicPointOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicPointOut);
