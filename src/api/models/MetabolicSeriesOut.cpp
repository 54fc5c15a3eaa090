/*
 * Expands the record coder macro for MetabolicSeriesOut in its own source file.
 */
#include "api/models/MetabolicSeriesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicSeriesOut);
