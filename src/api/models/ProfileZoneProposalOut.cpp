/*
 * Places the record coder of ProfileZoneProposalOut in its own source file.
 */
#include "api/models/ProfileZoneProposalOut.h"

#include "core/support/RecordCoding.h"

TALDO_RECORD_CODER(taldo::api::ProfileZoneProposalOut);
