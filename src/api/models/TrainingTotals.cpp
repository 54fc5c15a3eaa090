/*
 * Expands the record coder macro for TrainingTotals, keeping that expansion out of the header.
 */
#include "api/models/TrainingTotals.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::TrainingTotals);
