/*
 * Applies TALDO_RECORD_CODER to ActivityFinding, whose fields its header lists.
 */
#include "api/models/ActivityFinding.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityFinding);
