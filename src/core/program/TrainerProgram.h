#pragma once

#include "core/program/LiveRules.h"
#include "core/program/ProgramRoad.h"
#include "core/program/ProgramStep.h"
#include "core/support/Record.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::core {

// A zone with absolute bounds (watts or beats per minute); the top zone is open.
struct Zone {
    std::string name;
    double lo = 0;
    std::optional<double> hi;

    static constexpr std::string_view schemaName = "TrainerZoneOut";
    template <class Self = Zone>
    static auto fields()
    {
        return std::tuple{json::field("name", &Self::name), json::field("lo", &Self::lo), json::field("hi", &Self::hi)};
    }
    friend bool operator==(const Zone &, const Zone &) = default;
};

// An athlete threshold a program's targets were computed from.
struct ThresholdUsed {
    std::string metric;
    double value = 0;
    std::string unit;
    std::optional<std::string> effective_from;
    std::string origin;
    std::optional<std::string> source;

    static constexpr std::string_view schemaName = "TrainerThresholdOut";
    template <class Self = ThresholdUsed>
    static auto fields()
    {
        using T = Self;
        return std::tuple{json::field("metric", &T::metric), json::field("value", &T::value),
                          json::field("unit", &T::unit),     json::field("effective_from", &T::effective_from),
                          json::field("origin", &T::origin), json::field("source", &T::source)};
    }
    friend bool operator==(const ThresholdUsed &, const ThresholdUsed &) = default;
};

// The W' balance model of a ride.
struct WBalModel {
    std::string model;
    double recovery_scale = 1;
    std::string source;

    static constexpr std::string_view schemaName = "WBalModelOut";
    template <class Self = WBalModel>
    static auto fields()
    {
        return std::tuple{json::field("model", &Self::model),
                          json::field("recovery_scale", &Self::recovery_scale),
                          json::field("source", &Self::source)};
    }
    friend bool operator==(const WBalModel &, const WBalModel &) = default;
};

// The playable form of a workout; its JSON is the server's program record.
struct TrainerProgram {
    std::string kind;
    std::string title;
    std::optional<std::string> planned_id;
    std::optional<std::string> protocol_id;
    std::string on;
    std::vector<ProgramStep> steps;
    std::optional<double> total_s;
    std::vector<ThresholdUsed> thresholds;
    std::optional<double> ftp_used_w;
    std::vector<Zone> power_zones;
    std::vector<Zone> hr_zones;
    std::string power_zones_model;
    std::string hr_zones_model;
    std::map<std::string, double> rules;
    std::optional<std::string> missing;
    std::optional<std::string> library_id;
    std::optional<WBalModel> wbal_model;
    std::optional<ProgramRoad> road;
    std::optional<std::string> road_missing;

    // The metabolic visit is a protocol but not a threshold test.
    static constexpr std::string_view metabolicProtocolId = "qv7_metabolic";

    // The value of the first threshold named exactly `metric`.
    std::optional<double> threshold(std::string_view metric) const;

    // True for a threshold test (any protocol but the metabolic visit).
    bool isTest() const;

    // The rules map read as live rules, missing keys at their defaults.
    LiveRules liveRules() const;

    // The program a test is ridden with: every step with watts held in ERG.
    TrainerProgram ergNormalised() const;

    static constexpr std::string_view schemaName = "TrainerProgramOut";
    template <class Self = TrainerProgram>
    static auto fields()
    {
        using P = Self;
        return std::tuple{json::field("kind", &P::kind),
                          json::field("title", &P::title),
                          json::field("planned_id", &P::planned_id),
                          json::field("protocol_id", &P::protocol_id),
                          json::field("on", &P::on),
                          json::field("steps", &P::steps),
                          json::field("total_s", &P::total_s),
                          json::field("thresholds", &P::thresholds),
                          json::field("ftp_used_w", &P::ftp_used_w),
                          json::field("power_zones", &P::power_zones),
                          json::field("hr_zones", &P::hr_zones),
                          json::field("power_zones_model", &P::power_zones_model),
                          json::field("hr_zones_model", &P::hr_zones_model),
                          json::field("rules", &P::rules),
                          json::field("missing", &P::missing),
                          json::field("library_id", &P::library_id),
                          json::field("wbal_model", &P::wbal_model),
                          json::field("road", &P::road),
                          json::field("road_missing", &P::road_missing)};
    }
    friend bool operator==(const TrainerProgram &, const TrainerProgram &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::Zone);
TALDO_COMPILED_RECORD(taldo::core::ThresholdUsed);
TALDO_COMPILED_RECORD(taldo::core::WBalModel);
TALDO_COMPILED_RECORD(taldo::core::TrainerProgram);
