/*
 * Applies the record coder macro to MetabolicArchetypeOut, for use by profiles.
 */
#include "api/models/MetabolicArchetypeOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicArchetypeOut);
