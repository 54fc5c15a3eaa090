/*
 * Holds the TALDO_RECORD_CODER use for FitSample, outside its header.
 */
#include "core/fit/FitSample.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::FitSample);
