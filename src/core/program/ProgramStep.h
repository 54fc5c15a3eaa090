#pragma once

#include "core/structure/LocalStructure.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::core {

// One step of a trainer program, with its targets already in watts and
// beats per minute.
struct ProgramStep {
    std::int64_t index = 0;
    std::string kind;
    std::optional<std::string> name;
    std::optional<std::string> notes;
    std::optional<double> duration_s;
    std::optional<double> distance_m;
    // Whether the trainer holds a power set point in this step.
    Control control = Control::free;
    std::optional<double> target_lo_w;
    std::optional<double> target_hi_w;
    // For a ramp step, the set point at the start of the step.
    std::optional<std::int64_t> erg_w;
    std::optional<std::vector<double>> target_pct;
    std::optional<double> hr_lo_bpm;
    std::optional<double> hr_hi_bpm;
    std::optional<double> cadence_lo;
    std::optional<double> cadence_hi;
    bool all_out = false;
    bool ramp_failure = false;
    // The set point at the end of an ERG ramp step; written only by programs
    // compiled on this machine, never sent by the server.
    std::optional<std::int64_t> ramp_to_w;

    static constexpr std::string_view schemaName = "TrainerStepOut";
    static std::vector<std::string_view> addedKeys() { return {"ramp_to_w"}; }
    template <class Self = ProgramStep>
    static auto fields()
    {
        using S = Self;
        return std::tuple{json::field("index", &S::index),
                          json::field("kind", &S::kind),
                          json::field("name", &S::name),
                          json::field("notes", &S::notes),
                          json::field("duration_s", &S::duration_s),
                          json::field("distance_m", &S::distance_m),
                          json::field("control", &S::control),
                          json::field("target_lo_w", &S::target_lo_w),
                          json::field("target_hi_w", &S::target_hi_w),
                          json::field("erg_w", &S::erg_w),
                          json::field("target_pct", &S::target_pct),
                          json::field("hr_lo_bpm", &S::hr_lo_bpm),
                          json::field("hr_hi_bpm", &S::hr_hi_bpm),
                          json::field("cadence_lo", &S::cadence_lo),
                          json::field("cadence_hi", &S::cadence_hi),
                          json::field("all_out", &S::all_out),
                          json::field("ramp_failure", &S::ramp_failure),
                          json::field("ramp_to_w", &S::ramp_to_w)};
    }
    friend bool operator==(const ProgramStep &, const ProgramStep &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::ProgramStep);
