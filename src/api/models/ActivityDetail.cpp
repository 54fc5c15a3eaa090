/*
 * Applies TALDO_RECORD_CODER to ActivityDetail, whose fields its header lists.
 */
#include "api/models/ActivityDetail.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityDetail);
