/*
 * Applies the record coder macro to MetabolicArchetypePointOut, a dated record.
 */
#include "api/models/MetabolicArchetypePointOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicArchetypePointOut);
