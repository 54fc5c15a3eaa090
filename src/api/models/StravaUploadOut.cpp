/*
 * Applies the record coder macro to StravaUploadOut by its full name.
 */
#include "api/models/StravaUploadOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::StravaUploadOut);
