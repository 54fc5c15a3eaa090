/*
 * Applies the record coder macro to MetabolicCandidatesItem, which nests candidate records.
 */
#include "api/models/MetabolicCandidatesItem.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicCandidatesItem);
