/*
 * Expands the record coder macro for PlanMetric in its own source file.
 */
#include "api/models/PlanMetric.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::PlanMetric);
