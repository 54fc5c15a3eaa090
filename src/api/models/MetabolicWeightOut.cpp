/*
 * Expands the record coder macro for MetabolicWeightOut in its own source file.
 */
#include "api/models/MetabolicWeightOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicWeightOut);
