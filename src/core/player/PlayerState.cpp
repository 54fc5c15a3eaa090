/*
 * Applies the record coder macro to the player's state and snapshot.
 */
#include "core/player/PlayerState.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::PlayerState);
TALDO_RECORD_CODER(taldo::core::PlayerSnapshot);
