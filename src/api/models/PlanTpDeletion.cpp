/*
 * Places the record coder of PlanTpDeletion in its own source file.
 */
#include "api/models/PlanTpDeletion.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanTpDeletion);
