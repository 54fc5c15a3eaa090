#pragma once

#include "core/blecodec/FTMS.h"

#include <cstdint>
#include <variant>

namespace taldo::ble {

// What may be asked of a trainer. The trainer driver maps it onto the
// control point against the trainer's ranges and quirks.
struct TrainerCommand {
    // Hold this power (ERG mode).
    struct SetPower {
        std::int64_t watts = 0;
        friend bool operator==(const SetPower &, const SetPower &) = default;
    };
    // Hold this share (0 to 100) of the trainer's resistance range.
    struct SetResistance {
        double percent = 0;
        friend bool operator==(const SetResistance &, const SetResistance &) = default;
    };
    struct SetSimulation {
        core::blecodec::Simulation parameters;
        friend bool operator==(const SetSimulation &, const SetSimulation &) = default;
    };
    template <int>
    struct Plain {
        friend bool operator==(const Plain &, const Plain &) = default;
    };
    using Stop = Plain<0>;
    using SpinDown = Plain<1>;
    using RequestControl = Plain<2>;

    using Value = std::variant<SetPower, SetResistance, SetSimulation, Stop, SpinDown, RequestControl>;
    Value value;

    static TrainerCommand setPower(std::int64_t watts) { return {SetPower{watts}}; }
    static TrainerCommand setResistance(double percent) { return {SetResistance{percent}}; }
    static TrainerCommand setSimulation(const core::blecodec::Simulation &s) { return {SetSimulation{s}}; }
    static TrainerCommand stop() { return {Stop{}}; }
    static TrainerCommand spinDown() { return {SpinDown{}}; }
    static TrainerCommand requestControl() { return {RequestControl{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case *as() const { return std::get_if<Case>(&value); }

    friend bool operator==(const TrainerCommand &, const TrainerCommand &) = default;
};

} // namespace taldo::ble
