/*
 * Provides the record coder for the chosen primary sensor slots.
 */
#include "session/Primary.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::session::Primary);
