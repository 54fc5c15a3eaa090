/*
 * Expands the record coder macro for CalibSegmentOut outside its namespace.
 */
#include "api/models/CalibSegmentOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CalibSegmentOut);
