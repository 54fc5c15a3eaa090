/*
 * Holds the record coder macro for the outbox item type.
 */
#include "store/OutboxItem.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::store::OutboxItem);
