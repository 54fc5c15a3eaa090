/*
 * Expands the record coder macro for MetabolicAffinityOut in a single source file.
 */
#include "api/models/MetabolicAffinityOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicAffinityOut);
