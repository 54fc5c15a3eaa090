/*
 * Applies the record coder macro to StimulusOut by its full name.
 */
#include "api/models/StimulusOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::StimulusOut);
