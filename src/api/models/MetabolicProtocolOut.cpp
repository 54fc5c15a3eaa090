/*
 * Applies the record coder macro to MetabolicProtocolOut, declared in its header.
 */
#include "api/models/MetabolicProtocolOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicProtocolOut);
