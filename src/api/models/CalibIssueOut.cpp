/*
 * Expands the record coder macro for CalibIssueOut at global scope.
 */
#include "api/models/CalibIssueOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibIssueOut);
