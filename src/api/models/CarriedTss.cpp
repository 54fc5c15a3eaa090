/*
 * Expands the record coder macro for CarriedTss in a single source file.
 */
#include "api/models/CarriedTss.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::CarriedTss);
