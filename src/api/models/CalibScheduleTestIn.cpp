/*
 * Expands the record coder macro for CalibScheduleTestIn in a single source file.
 */
#include "api/models/CalibScheduleTestIn.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibScheduleTestIn);
