/*
 * Expands the shared record coder macro for AvatarOut at global scope.
 */
#include "api/models/AvatarOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::AvatarOut);
