/*
 * Expands the record coder macro for WeatherOut in a translation unit of its own.
 */
#include "api/models/WeatherOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::WeatherOut);
