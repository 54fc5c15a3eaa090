/*
 * Runs one test over a list of record types that is fixed at compile time. The list holds no data:
 * checkSchemas unpacks its types, calls checkRecord for each and collects their schema names in a
 * set. It then walks the fixture the other way round, so a record that is in the fixture but not
 * in the list fails as well. A new record therefore needs its header, its entry in the list and
 * its rows in the fixture together.
 */
#include "api/models/ActivityCoverOut.h"
#include "api/models/ActivityDetail.h"
#include "api/models/ActivityFinding.h"
#include "api/models/ActivityFuelCell.h"
#include "api/models/ActivityFuelOut.h"
#include "api/models/ActivityPhotoOut.h"
#include "api/models/BrickOut.h"
#include "api/models/CarriedFrom.h"
#include "api/models/CarriedTss.h"
#include "api/models/Device.h"
#include "api/models/DoneFuelOut.h"
#include "api/models/Duplicate.h"
#include "api/models/FuelMinuteOut.h"
#include "api/models/Health.h"
#include "api/models/IngestInfo.h"
#include "api/models/Lap.h"
#include "api/models/Me.h"
#include "api/models/RaceFlag.h"
#include "api/models/RecordActivityRef.h"
#include "api/models/RecordDeclaredRef.h"
#include "api/models/RecordMark.h"
#include "api/models/SessionFluidOut.h"
#include "api/models/SessionNote.h"
#include "api/models/StimulusOut.h"
#include "api/models/StravaUploadOut.h"
#include "api/models/SweatCellOut.h"
#include "api/models/TpUploadInfo.h"
#include "api/models/TrainerDoneOut.h"
#include "api/models/TrainerRideDetailOut.h"
#include "api/models/TrainerRideDistanceOut.h"
#include "api/models/TrainerRideLapOut.h"
#include "api/models/TrainerRideOut.h"
#include "api/models/TrainerRideRoomOut.h"
#include "api/models/TrainerRidesOut.h"
#include "api/models/TrainerRoomRiderOut.h"
#include "api/models/TrainerSessionOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "api/models/TrainerUploadOut.h"
#include "api/models/WeatherOut.h"

#include "SchemaFixture.h"
#include "core/support/RecordCoding.h"

// Each ride and activity record's declaration against the schema fixture
// (every key with its presence and JSON kind, in declared order, which is the
// sorted order), so that no key is missing, extra or mistyped.

namespace taldo::api {
namespace {

using taldo::api::testing::TypeList;

using Records =
    TypeList<ActivityCoverOut, ActivityDetail, ActivityFinding, ActivityFuelCell, ActivityFuelOut,
             ActivityPhotoOut, BrickOut, CarriedFrom, CarriedTss, Device, DoneFuelOut, Duplicate,
             FuelMinuteOut, Health, IngestInfo, Lap, Me, RaceFlag, RecordActivityRef, RecordDeclaredRef,
             RecordMark, SessionFluidOut, SessionNote, StimulusOut, StravaUploadOut, SweatCellOut,
             TpUploadInfo, TrainerDoneOut, TrainerRideDetailOut, TrainerRideDistanceOut, TrainerRideLapOut,
             TrainerRideOut, TrainerRideRoomOut, TrainerRidesOut, TrainerRoomRiderOut, TrainerSessionOut,
             TrainerSessionsOut, TrainerUploadOut, WeatherOut>;

// For each type the fixture rows become key, required and kind triples, which are compared with
// the described fields as one vector, so a wrong order fails just like a wrong kind.
TEST(RideAndActivityRecordSchemas, EveryDeclarationMatchesTheFixture)
{
    // The empty Records value only lets the compiler deduce the types. A type that the fixture
    // lacks ends its own check alone, and the remaining types are still checked.
    taldo::api::testing::checkSchemas(Records{}, "ride-and-activity-schemas.json");
}

} // namespace
} // namespace taldo::api
