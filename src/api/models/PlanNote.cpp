/*
 * Expands the record coder macro for PlanNote in its own source file.
 */
#include "api/models/PlanNote.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanNote);
