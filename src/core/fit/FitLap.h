#pragma once

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>

namespace taldo::core {

// Why a lap was closed.
enum class LapTrigger { manual, time, session_end };
constexpr auto enumNames(LapTrigger)
{
    return std::array{std::pair{LapTrigger::manual, std::string_view("manual")},
                      std::pair{LapTrigger::time, std::string_view("time")},
                      std::pair{LapTrigger::session_end, std::string_view("session_end")}};
}

// One closed lap; times in milliseconds since the Unix epoch. `step_index`
// is the program step playing when the lap closed.
struct FitLap {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::optional<std::int64_t> step_index;
    LapTrigger trigger = LapTrigger::manual;

    template <class Self = FitLap>
    static auto fields()
    {
        return std::tuple{json::field("start", &Self::start), json::field("end", &Self::end),
                          json::field("step_index", &Self::step_index), json::field("trigger", &Self::trigger)};
    }
    friend bool operator==(const FitLap &, const FitLap &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::FitLap);
