/*
 * Holds the TALDO_RECORD_CODER use for FitSourceEvent, outside its header.
 */
#include "core/fit/FitSourceEvent.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::FitSourceEvent);
