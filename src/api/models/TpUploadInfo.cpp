/*
 * Applies the record coder macro to TpUploadInfo by its full name.
 */
#include "api/models/TpUploadInfo.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TpUploadInfo);
