/*
 * Expands the record coder macro for PlanCalendarPlanned in its own source file.
 */
#include "api/models/PlanCalendarPlanned.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanCalendarPlanned);
