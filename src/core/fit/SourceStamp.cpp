/*
 * Expands the record coder macro for SourceStamp in this source file.
 */
#include "core/fit/SourceStamp.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::SourceStamp);
