/*
 * Expands the record coder macro for TrainerSessionsOut in a translation unit of its own.
 */
#include "api/models/TrainerSessionsOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainerSessionsOut);
