/*
 * Hands a compile-time list of record types to one schema check, which compares them with a JSON
 * fixture named by file. The includes supply the types, the Records alias collects them, and a
 * single test passes a Records value so that the types can be deduced from it. No sample answer is
 * decoded here; the tests beside this one cover decoding, encoding and comparison. A new record
 * needs its include, its name in Records and its entry in the fixture, and one left out of Records
 * is not handed to the check.
 */
#include "api/models/AvatarOut.h"
#include "api/models/CalendarDay.h"
#include "api/models/CalendarSession.h"
#include "api/models/CalibEvaluateIn.h"
#include "api/models/CalibEvaluationOut.h"
#include "api/models/CalibIssueOut.h"
#include "api/models/CalibPlannedOut.h"
#include "api/models/CalibProtocolOut.h"
#include "api/models/CalibProtocolsOut.h"
#include "api/models/CalibRegisterIn.h"
#include "api/models/CalibRegisteredOut.h"
#include "api/models/CalibResultOut.h"
#include "api/models/CalibScheduleTestIn.h"
#include "api/models/CalibSegmentOut.h"
#include "api/models/MetabolicAffinityOut.h"
#include "api/models/MetabolicAnchorOut.h"
#include "api/models/MetabolicArchetypeOut.h"
#include "api/models/MetabolicArchetypePointOut.h"
#include "api/models/MetabolicCandidateOut.h"
#include "api/models/MetabolicCandidatesItem.h"
#include "api/models/MetabolicCandidatesOut.h"
#include "api/models/MetabolicChangeOut.h"
#include "api/models/MetabolicCurvesOut.h"
#include "api/models/MetabolicEconomyRefOut.h"
#include "api/models/MetabolicFitIn.h"
#include "api/models/MetabolicOut.h"
#include "api/models/MetabolicPlannedOut.h"
#include "api/models/MetabolicPointOut.h"
#include "api/models/MetabolicProfileOut.h"
#include "api/models/MetabolicProtocolOut.h"
#include "api/models/MetabolicRadarAxisOut.h"
#include "api/models/MetabolicRangeOut.h"
#include "api/models/MetabolicScheduleIn.h"
#include "api/models/MetabolicScheduleOut.h"
#include "api/models/MetabolicSeriesOut.h"
#include "api/models/MetabolicTrialIn.h"
#include "api/models/MetabolicTrialOut.h"
#include "api/models/MetabolicVersionOut.h"
#include "api/models/MetabolicVisitOut.h"
#include "api/models/MetabolicWeightOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanCompliance.h"
#include "api/models/PlanEstimate.h"
#include "api/models/PlanMetric.h"
#include "api/models/PlanMissing.h"
#include "api/models/PlanNote.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionIn.h"
#include "api/models/PlanSessionPatch.h"
#include "api/models/PlanTarget.h"
#include "api/models/PlanThreshold.h"
#include "api/models/PlanTpDeletion.h"
#include "api/models/PlanWeek.h"
#include "api/models/ProfileEventOut.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfilePerKgOut.h"
#include "api/models/ProfilePerKgPoint.h"
#include "api/models/ProfilePhotoOut.h"
#include "api/models/ProfileRaceOut.h"
#include "api/models/ProfileSeriesOut.h"
#include "api/models/ProfileSeriesPoint.h"
#include "api/models/ProfileThresholdOut.h"
#include "api/models/ProfileWeighInOut.h"
#include "api/models/ProfileWeightOut.h"
#include "api/models/ProfileWeightPoint.h"
#include "api/models/ProfileZoneOut.h"
#include "api/models/ProfileZoneProposalOut.h"
#include "api/models/ProfileZoneSetOut.h"
#include "api/models/ProfileZoneTableOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/SessionFuelOut.h"
#include "api/models/ThresholdActivityRef.h"
#include "api/models/ThresholdEntry.h"
#include "api/models/ThresholdValue.h"
#include "api/models/ThresholdVersionOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainingTotals.h"
#include "api/models/ZoneThresholdRef.h"
#include "api/models/ZoneTotals.h"

#include "SchemaFixture.h"
#include "core/support/RecordCoding.h"

// Each record's declaration against the schema fixture: every key with its
// presence and JSON kind, in the declared order, which is the sorted order.

namespace {

using namespace taldo;
using namespace taldo::api;
using taldo::api::testing::TypeList;

using Records = TypeList<
    AvatarOut, CalendarDay, CalendarSession, CalibEvaluateIn, CalibEvaluationOut, CalibIssueOut,
    CalibPlannedOut, CalibProtocolOut, CalibProtocolsOut, CalibRegisterIn, CalibRegisteredOut, CalibResultOut,
    CalibScheduleTestIn, CalibSegmentOut, MetabolicAffinityOut, MetabolicAnchorOut, MetabolicArchetypeOut,
    MetabolicArchetypePointOut, MetabolicCandidateOut, MetabolicCandidatesItem, MetabolicCandidatesOut,
    MetabolicChangeOut, MetabolicCurvesOut, MetabolicEconomyRefOut, MetabolicFitIn, MetabolicOut,
    MetabolicPlannedOut, MetabolicPointOut, MetabolicProfileOut, MetabolicProtocolOut, MetabolicRadarAxisOut,
    MetabolicRangeOut, MetabolicScheduleIn, MetabolicScheduleOut, MetabolicSeriesOut, MetabolicTrialIn,
    MetabolicTrialOut, MetabolicVersionOut, MetabolicVisitOut, MetabolicWeightOut, PlanCalendar,
    PlanCalendarPlanned, PlanCompliance, PlanEstimate, PlanMetric, PlanMissing, PlanNote, PlanSession,
    PlanSessionIn, PlanSessionPatch, PlanTarget, PlanThreshold, PlanTpDeletion, PlanWeek, ProfileEventOut,
    ProfileOut, ProfilePerKgOut, ProfilePerKgPoint, ProfilePhotoOut, ProfileRaceOut, ProfileSeriesOut,
    ProfileSeriesPoint, ProfileThresholdOut, ProfileWeighInOut, ProfileWeightOut, ProfileWeightPoint,
    ProfileZoneOut, ProfileZoneProposalOut, ProfileZoneSetOut, ProfileZoneTableOut, ProfileZonesOut,
    SessionFuelOut, ThresholdActivityRef, ThresholdEntry, ThresholdValue, ThresholdVersionOut, ThresholdsOut,
    TrainingTotals, ZoneThresholdRef, ZoneTotals>;

// Guards the contract between a declaration and its JSON, which tests on samples reach only in
// part. If duration_s in MetabolicTrialOut became optional, a trial without it would start to
// decode; if accepted became required, the smallest trial would be refused. Order counts too,
// because encoded text is compared literally elsewhere: a fit request puts sport before trials,
// and PlanTarget lists its keys from block to written. A deliberate change to a record therefore
// has to be made in its header and in the fixture together.
TEST(PlanAndTestRecordSchemas, EveryDeclarationMatchesTheFixture)
{
    // Records{} is passed for its types, not for a value. The function name is qualified in full
    // because this test sits outside taldo::api: after the using directive above, a bare testing
    // could mean GoogleTest's namespace or taldo::api::testing and would not compile. Test files
    // that open taldo::api find its own testing first. The second argument is a bare file name, so
    // finding its folder is left to the check.
    taldo::api::testing::checkSchemas(Records{}, "plan-and-test-schemas.json");
}

} // namespace
