/*
 * Applies the record coder macro to MetabolicChangeOut, declared in its header.
 */
#include "api/models/MetabolicChangeOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicChangeOut);
