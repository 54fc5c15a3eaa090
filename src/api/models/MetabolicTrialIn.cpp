/*
 * Expands the record coder macro for MetabolicTrialIn in its own source file.
 */
#include "api/models/MetabolicTrialIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicTrialIn);
