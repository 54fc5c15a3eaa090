/*
 * Expands the record coder macro for PlanCalendar in its own source file.
 */
#include "api/models/PlanCalendar.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanCalendar);
