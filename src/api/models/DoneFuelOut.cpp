/*
 * Expands the record coder macro for DoneFuelOut, nested fluid and stimulus included.
 */
#include "api/models/DoneFuelOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::DoneFuelOut);
