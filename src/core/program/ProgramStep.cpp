/*
 * Applies the record coder macro to ProgramStep, whose field table is in the header.
 */
#include "core/program/ProgramStep.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::core::ProgramStep);
