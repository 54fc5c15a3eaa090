/*
 * Applies the record coder macro to MetabolicCandidateOut, declared in its header.
 */
#include "api/models/MetabolicCandidateOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicCandidateOut);
