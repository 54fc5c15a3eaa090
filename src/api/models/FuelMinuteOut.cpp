/*
 * Expands the record coder macro for FuelMinuteOut in a single source file.
 */
#include "api/models/FuelMinuteOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::FuelMinuteOut);
