/*
 * Applies TALDO_RECORD_CODER to Tokens, whose field list is in its header.
 */
#include "api/Tokens.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::Tokens);
