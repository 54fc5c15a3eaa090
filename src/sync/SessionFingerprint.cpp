/*
 * Applies the record coder macro to SessionFingerprint, outside any namespace.
 */
#include "sync/SessionFingerprint.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::sync::SessionFingerprint);
