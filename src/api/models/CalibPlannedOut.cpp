/*
 * Expands the record coder macro for CalibPlannedOut in a single source file.
 */
#include "api/models/CalibPlannedOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibPlannedOut);
