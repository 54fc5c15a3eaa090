/*
 * Holds the TALDO_RECORD_CODER use for FitLap, outside its header.
 */
#include "core/fit/FitLap.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::FitLap);
