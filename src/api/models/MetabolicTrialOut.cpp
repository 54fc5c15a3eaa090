/*
 * Expands the record coder macro for MetabolicTrialOut in its own source file.
 */
#include "api/models/MetabolicTrialOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicTrialOut);
