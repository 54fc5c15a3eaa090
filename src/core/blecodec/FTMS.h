#pragma once

// Payloads of the Fitness Machine service of an indoor bike: decoding of its
// notifications and reads, and encoding of control-point commands.

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace taldo::core::blecodec {

// One Indoor Bike Data packet. A field is absent when the flags do not declare it.
struct IndoorBikeData {
    std::optional<double> speed_kmh;
    std::optional<double> avg_speed_kmh;
    std::optional<double> cadence_rpm;     // whole rpm
    std::optional<double> avg_cadence_rpm; // whole rpm
    std::optional<std::int64_t> distance_m;
    std::optional<std::int64_t> resistance_level;
    std::optional<std::int64_t> power_w;
    std::optional<std::int64_t> avg_power_w;
    std::optional<std::int64_t> energy_kcal; // absent when the trainer marks it unknown
    std::optional<std::int64_t> hr_bpm;
    std::optional<std::int64_t> elapsed_s;
    std::optional<std::int64_t> remaining_s;
    friend bool operator==(const IndoorBikeData &, const IndoorBikeData &) = default;
};

// The decoded packet and the number of bytes its flags account for.
struct IndoorBikeWalk {
    IndoorBikeData value;
    std::int64_t end = 0;
    friend bool operator==(const IndoorBikeWalk &, const IndoorBikeWalk &) = default;
};

// The names of the set feature and target-setting bits the system uses.
struct MachineFeature {
    std::set<std::string> features;
    std::set<std::string> targets;
    friend bool operator==(const MachineFeature &, const MachineFeature &) = default;
};

// A supported range: minimum, maximum and minimum increment.
struct ValueRange {
    double min = 0;
    double max = 0;
    double inc = 0;
    template <class Self = ValueRange>
    static auto fields()
    {
        return std::tuple{json::field("min", &Self::min), json::field("max", &Self::max),
                          json::field("inc", &Self::inc)};
    }
    friend bool operator==(const ValueRange &, const ValueRange &) = default;
};

// Indoor-bike simulation parameters.
struct Simulation {
    double wind_ms = 0;
    double grade_pct = 0;
    double crr = 0;
    double cw = 0;
    friend bool operator==(const Simulation &, const Simulation &) = default;
};

enum class SpinDownStatus { unknown, requested, success, error, stopPedaling };
constexpr auto enumNames(SpinDownStatus)
{
    using S = SpinDownStatus;
    return std::array{std::pair{S::unknown, std::string_view("unknown")},
                      std::pair{S::requested, std::string_view("requested")},
                      std::pair{S::success, std::string_view("success")},
                      std::pair{S::error, std::string_view("error")},
                      std::pair{S::stopPedaling, std::string_view("stopPedaling")}};
}

// The trainer's answer to a control-point command.
enum class ControlResult { unknown, success, notSupported, invalidParameter, failed, notPermitted };
constexpr auto enumNames(ControlResult)
{
    using R = ControlResult;
    return std::array{std::pair{R::unknown, std::string_view("unknown")},
                      std::pair{R::success, std::string_view("success")},
                      std::pair{R::notSupported, std::string_view("notSupported")},
                      std::pair{R::invalidParameter, std::string_view("invalidParameter")},
                      std::pair{R::failed, std::string_view("failed")},
                      std::pair{R::notPermitted, std::string_view("notPermitted")}};
}

// One Fitness Machine Status event.
struct MachineStatus {
    struct TargetPower {
        std::int64_t watts = 0;
        friend bool operator==(const TargetPower &, const TargetPower &) = default;
    };
    struct TargetResistance {
        double level = 0;
        friend bool operator==(const TargetResistance &, const TargetResistance &) = default;
    };
    struct Simulation {
        blecodec::Simulation parameters;
        friend bool operator==(const Simulation &, const Simulation &) = default;
    };
    struct SpinDown {
        SpinDownStatus status = SpinDownStatus::unknown;
        friend bool operator==(const SpinDown &, const SpinDown &) = default;
    };
    // A status op code without a case of its own.
    struct Other {
        std::uint8_t opCode = 0;
        friend bool operator==(const Other &, const Other &) = default;
    };
    template <int>
    struct Plain {
        friend bool operator==(const Plain &, const Plain &) = default;
    };
    using Reset = Plain<0>;
    using Stopped = Plain<1>;
    using Paused = Plain<2>;
    using Started = Plain<3>;
    using ControlLost = Plain<4>;
    using SafetyStop = Plain<5>;

    using Value = std::variant<TargetPower, TargetResistance, Simulation, SpinDown, Other, Reset, Stopped,
                               Paused, Started, ControlLost, SafetyStop>;
    Value value;

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case *as() const { return std::get_if<Case>(&value); }

    friend bool operator==(const MachineStatus &, const MachineStatus &) = default;
};

// One decoded control-point indication.
struct ControlResponse {
    std::uint8_t request = 0;
    ControlResult result = ControlResult::unknown;
    std::vector<std::uint8_t> params;
    friend bool operator==(const ControlResponse &, const ControlResponse &) = default;
};

// One control-point command.
struct FTMSCommand {
    struct SetTargetPower {
        std::int64_t watts = 0;
        friend bool operator==(const SetTargetPower &, const SetTargetPower &) = default;
    };
    // `wide` chooses the 16-bit parameter; trainers that refuse it get the 8-bit one.
    struct SetTargetResistance {
        double level = 0;
        bool wide = true;
        friend bool operator==(const SetTargetResistance &, const SetTargetResistance &) = default;
    };
    struct SetSimulation {
        blecodec::Simulation parameters;
        friend bool operator==(const SetSimulation &, const SetSimulation &) = default;
    };
    template <int>
    struct Plain {
        friend bool operator==(const Plain &, const Plain &) = default;
    };
    using RequestControl = Plain<0>;
    using Reset = Plain<1>;
    using Start = Plain<2>;
    using Stop = Plain<3>;
    using Pause = Plain<4>;
    using SpinDown = Plain<5>;

    using Value = std::variant<SetTargetPower, SetTargetResistance, SetSimulation, RequestControl, Reset, Start, Stop,
                               Pause, SpinDown>;
    Value value;

    static FTMSCommand setTargetPower(std::int64_t watts) { return {SetTargetPower{watts}}; }
    static FTMSCommand setTargetResistance(double level, bool wide) { return {SetTargetResistance{level, wide}}; }
    static FTMSCommand setSimulation(const blecodec::Simulation &s) { return {SetSimulation{s}}; }
    static FTMSCommand requestControl() { return {RequestControl{}}; }
    static FTMSCommand reset() { return {Reset{}}; }
    static FTMSCommand start() { return {Start{}}; }
    static FTMSCommand stop() { return {Stop{}}; }
    static FTMSCommand pause() { return {Pause{}}; }
    static FTMSCommand spinDown() { return {SpinDown{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case *as() const { return std::get_if<Case>(&value); }

    friend bool operator==(const FTMSCommand &, const FTMSCommand &) = default;
};

// The codec. Decoders give nothing for payloads shorter than they or their
// own flags require; none of them throws.
struct FTMS {
    FTMS() = delete;

    static std::optional<IndoorBikeData> parseIndoorBikeData(std::span<const std::uint8_t> bytes);
    // 2 flag bytes plus every declared field; bytes from here on are undeclared.
    static std::optional<std::int64_t> indoorBikeDataDeclaredLength(std::span<const std::uint8_t> bytes);
    // The one walk both of the above are built on.
    static std::optional<IndoorBikeWalk> walkIndoorBikeData(std::span<const std::uint8_t> bytes);

    static std::optional<MachineFeature> parseMachineFeature(std::span<const std::uint8_t> bytes);
    static std::optional<ValueRange> parsePowerRange(std::span<const std::uint8_t> bytes);
    static std::optional<ValueRange> parseResistanceRange(std::span<const std::uint8_t> bytes);
    static std::optional<MachineStatus> parseMachineStatus(std::span<const std::uint8_t> bytes);
    static std::optional<ControlResponse> parseControlResponse(std::span<const std::uint8_t> bytes);

    // The op code `encode` puts first; indications are matched against it.
    static std::uint8_t opCode(const FTMSCommand &command);
    // The control-point write. Never fails: parameters are rounded and clamped.
    static std::vector<std::uint8_t> encode(const FTMSCommand &command);

    // Bit and name of the Fitness Machine Features word and of the Target Setting Features word.
    static const std::vector<std::pair<int, std::string>> &featureBits();
    static const std::vector<std::pair<int, std::string>> &targetBits();
    // Status byte -> spin-down status, result code -> result; bytes past the tables are unknown.
    static const std::array<SpinDownStatus, 5> &spinDownCodes();
    static const std::array<ControlResult, 6> &resultCodes();
};

} // namespace taldo::core::blecodec

TALDO_COMPILED_RECORD(taldo::core::blecodec::ValueRange);
