/*
 * Applies the record coder macro to MetabolicFitIn, the fit request body.
 */
#include "api/models/MetabolicFitIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicFitIn);
