/*
 * Applies TALDO_RECORD_CODER to ActivityPhotoOut, whose fields its header lists.
 */
#include "api/models/ActivityPhotoOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ActivityPhotoOut);
