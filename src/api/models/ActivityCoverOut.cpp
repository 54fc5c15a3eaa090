/*
 * Applies TALDO_RECORD_CODER to ActivityCoverOut, whose fields its header lists.
 */
#include "api/models/ActivityCoverOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityCoverOut);
