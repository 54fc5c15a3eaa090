/*
 * Places the record coder of PlanWeek in its own source file.
 */
#include "api/models/PlanWeek.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanWeek);
