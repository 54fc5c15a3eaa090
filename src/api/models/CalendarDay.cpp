/*
 * Expands the record coder macro for CalendarDay, naming it fully qualified.
 */
#include "api/models/CalendarDay.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalendarDay);
