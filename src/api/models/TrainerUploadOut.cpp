/*
 * Expands the record coder macro for TrainerUploadOut, apart from the header that declares the
 * type.
 */
#include "api/models/TrainerUploadOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerUploadOut);
