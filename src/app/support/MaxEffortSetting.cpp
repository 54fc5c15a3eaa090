/*
 * Applies the record coder macro to the max-effort setting.
 */
#include "app/support/MaxEffortSetting.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::app::MaxEffortSetting);
