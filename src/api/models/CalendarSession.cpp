/*
 * Expands the record coder macro for CalendarSession, nested records included by its header.
 */
#include "api/models/CalendarSession.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalendarSession);
