/*
 * Fixes at compile time which record types make up the API contract and offers them as runtime
 * data. The types travel as template arguments of an empty ModelList; allModels() has each one
 * described as a ContractModel, and document() turns those descriptions into JSON schemas. Adding
 * a type means including its header here and naming it in Models, after which both functions pick
 * it up. The type must also satisfy the ContractChecked concept, or the expansion of the list does
 * not compile. No order of calls is needed, since document() fetches the list through allModels()
 * itself.
 */
#pragma once

#include "api/Contract.h"
#include "api/WireTypeContracts.h"
#include "api/models/ActivityCoverOut.h"
#include "api/models/ActivityDetail.h"
#include "api/models/ActivityFinding.h"
#include "api/models/ActivityFuelCell.h"
#include "api/models/ActivityFuelOut.h"
#include "api/models/ActivityPhotoOut.h"
#include "api/models/AvatarOut.h"
#include "api/models/BrickOut.h"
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
#include "api/models/RaceFlag.h"
#include "api/models/RecordActivityRef.h"
#include "api/models/RecordDeclaredRef.h"
#include "api/models/RecordMark.h"
#include "api/models/SessionFluidOut.h"
#include "api/models/SessionFuelOut.h"
#include "api/models/SessionNote.h"
#include "api/models/StimulusOut.h"
#include "api/models/StravaUploadOut.h"
#include "api/models/SweatCellOut.h"
#include "api/models/ThresholdActivityRef.h"
#include "api/models/ThresholdEntry.h"
#include "api/models/ThresholdValue.h"
#include "api/models/ThresholdVersionOut.h"
#include "api/models/ThresholdsOut.h"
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
#include "api/models/TrainingTotals.h"
#include "api/models/WeatherOut.h"
#include "api/models/ZoneThresholdRef.h"
#include "api/models/ZoneTotals.h"
#include "core/support/Record.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// Carries types as template arguments and holds no data, so an object of it is only a tag: passing
// Models{} to a function template that takes ModelList<T...> lets the compiler deduce the types
// and expand them one by one. The order of the arguments is kept and becomes the order of
// allModels(). Nothing here constrains T; an unsuitable type is rejected only where the list is
// expanded.
template <class... T>
struct ModelList {
    // Counts arguments, not distinct types: ModelList<Lap, Me>::size is 2, ModelList<Lap, Me,
    // Lap>::size is 3 and ModelList<>::size is 0.
    static constexpr std::size_t size = sizeof...(T);
};

// What a contract check reads of one listed type.
struct ContractModel {
    // A view, not a copy: the text has to live as long as the model, and the models of allModels()
    // stay until the program ends. Fill it from text with static lifetime; a view of a temporary
    // string would dangle.
    std::string_view typeName;
    // Has to be unique within the list, because document() stores schemas under this name and a
    // second type with the same one would replace the first. The lifetime rule of typeName holds
    // here too.
    std::string_view schemaName;
    // Owned strings, unlike the two names above. document() takes its property keys from fields
    // and not from here, so a change to this list alone leaves the JSON text as it was.
    std::vector<std::string> codingKeyNames;
    // Empty for a type without such keys, and document() then writes no "x-taldo-local-keys" entry
    // at all rather than an empty array. The entry is an addition: keys named here are not taken
    // out of the schema's properties.
    std::vector<std::string> localExtensionKeys;
    // Gives document() the key, the JSON kind and the required flag of each property. The kind
    // "any" is a marker and not a JSON type: it is written as {}, while "string" becomes {"type":
    // "string"}. The order matters, as the required array is filled in it.
    std::vector<core::json::FieldInfo> fields;
};

// Every type whose JSON shape a contract check compares with the API's
// contract document: the API records and the program's wire types, each
// once: the 119 API records and the 7 wire types. The application itself
// does not read it.
class TaldoAPIContract {
public:
    // The class only groups a type alias and static functions, so an attempt to create an object
    // is made a compile error.
    TaldoAPIContract() = delete;

    using Models = ModelList<
        DoneFuelOut, ActivityCoverOut, CarriedFrom, SessionNote, ActivityPhotoOut, SweatCellOut,
        StimulusOut, SessionFuelOut, SessionFluidOut, core::TrainerProgram, core::ProgramRoad,
        core::ProgramRoadValue, core::ProgramStep, core::ThresholdUsed, core::Zone, core::WBalModel,
        Me, Health, ActivityDetail, ActivityFuelOut, BrickOut, Duplicate, ActivityFinding,
        ActivityFuelCell, IngestInfo, Lap, RaceFlag, TpUploadInfo, CarriedTss, WeatherOut,
        FuelMinuteOut, RecordMark, Device, RecordActivityRef, RecordDeclaredRef, ProfileOut,
        ProfileZonesOut, ProfileEventOut, ProfilePhotoOut, ProfileRaceOut, ProfileSeriesOut,
        ProfileWeightOut, ProfileZoneTableOut, ProfileSeriesPoint, ProfileWeightPoint,
        ProfilePerKgOut, ProfileWeighInOut, ProfileZoneProposalOut, ProfileThresholdOut,
        ProfileZoneSetOut, ProfileZoneOut, ProfilePerKgPoint, ThresholdsOut, ThresholdEntry,
        ThresholdValue, TrainerSessionsOut, TrainerUploadOut, TrainerRidesOut, TrainerRideDetailOut,
        TrainerSessionOut, TrainerRideOut, TrainerRideLapOut, TrainerDoneOut, PlanCalendar,
        PlanTpDeletion, PlanSession, PlanSessionIn, PlanSessionPatch, CalendarDay,
        PlanCalendarPlanned, CalendarSession, PlanWeek, PlanEstimate, TrainingTotals,
        PlanCompliance, PlanMissing, PlanThreshold, ZoneTotals, PlanMetric, ZoneThresholdRef,
        CalibProtocolsOut, CalibEvaluateIn, CalibEvaluationOut, CalibRegisterIn, CalibRegisteredOut,
        CalibScheduleTestIn, CalibPlannedOut, CalibProtocolOut, CalibIssueOut, CalibResultOut,
        CalibSegmentOut, ThresholdVersionOut, ThresholdActivityRef, MetabolicOut,
        MetabolicCandidatesOut, MetabolicFitIn, MetabolicProfileOut, MetabolicScheduleIn,
        MetabolicScheduleOut, MetabolicArchetypePointOut, MetabolicCurvesOut, MetabolicProtocolOut,
        MetabolicChangeOut, MetabolicSeriesOut, MetabolicVersionOut, MetabolicWeightOut,
        MetabolicCandidatesItem, MetabolicTrialIn, MetabolicArchetypeOut, MetabolicRangeOut,
        MetabolicTrialOut, MetabolicPlannedOut, MetabolicVisitOut, MetabolicPointOut,
        MetabolicCandidateOut, MetabolicAffinityOut, AvatarOut, TrainerRideDistanceOut,
        MetabolicAnchorOut, MetabolicRadarAxisOut, MetabolicEconomyRefOut, TrainerRideRoomOut,
        TrainerRoomRiderOut, StravaUploadOut, PlanNote, PlanTarget>;

    // The list above, made once on first use.
    static const std::vector<ContractModel> &allModels();

    // The contract as a compact OpenAPI 3.1 document: one object schema per
    // listed type, keyed by its schema name, with each key's JSON kind, the
    // required keys in declaration order and the keys the program adds
    // ("x-taldo-local-keys"). It is committed as upstream/schema/openapi.json,
    // whose SHA-256 the application reports as its contract fingerprint.
    static std::string document();
};

} // namespace taldo::api
