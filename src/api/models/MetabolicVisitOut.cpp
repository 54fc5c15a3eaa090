/*
 * Expands the record coder macro for MetabolicVisitOut in its own source file.
 */
#include "api/models/MetabolicVisitOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicVisitOut);
