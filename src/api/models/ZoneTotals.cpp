/*
 * Expands the record coder macro for ZoneTotals, keeping that expansion out of the header.
 */
#include "api/models/ZoneTotals.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ZoneTotals);
