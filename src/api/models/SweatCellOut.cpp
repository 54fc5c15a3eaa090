/*
 * Applies the record coder macro to SweatCellOut by its full name.
 */
#include "api/models/SweatCellOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::SweatCellOut);
