/*
 * Applies the record coder macro to MetabolicEconomyRefOut, declared in its header.
 */
#include "api/models/MetabolicEconomyRefOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicEconomyRefOut);
