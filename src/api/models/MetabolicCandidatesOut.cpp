/*
 * Applies the record coder macro to MetabolicCandidatesOut, the outermost candidate record.
 */
#include "api/models/MetabolicCandidatesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicCandidatesOut);
