/*
 * Provides the record coder for Capabilities, declared in the header.
 */
#include "ble/Capabilities.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::ble::Capabilities);
