/*
 * Applies the record coder macro to the virtual road's parameters.
 */
#include "core/player/RoadParams.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::RoadParams);
