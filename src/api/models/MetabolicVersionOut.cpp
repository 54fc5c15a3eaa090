/*
 * Expands the record coder macro for MetabolicVersionOut in its own source file.
 */
#include "api/models/MetabolicVersionOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicVersionOut);
