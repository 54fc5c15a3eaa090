/*
 * Places the record coder of ProfilePhotoOut in its own source file.
 */
#include "api/models/ProfilePhotoOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfilePhotoOut);
