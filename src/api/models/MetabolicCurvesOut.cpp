/*
 * Applies the record coder macro to MetabolicCurvesOut, made of number lists.
 */
#include "api/models/MetabolicCurvesOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicCurvesOut);
