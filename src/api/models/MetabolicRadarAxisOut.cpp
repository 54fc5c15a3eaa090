/*
 * Applies the record coder macro to MetabolicRadarAxisOut, declared in its header.
 */
#include "api/models/MetabolicRadarAxisOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::MetabolicRadarAxisOut);
