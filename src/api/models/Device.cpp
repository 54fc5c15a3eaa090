/*
 * Expands the record coder macro for Device outside its namespace.
 */
#include "api/models/Device.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Device);
