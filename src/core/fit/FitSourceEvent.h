#pragma once

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <string>

namespace taldo::core {

// The moment a data source was given up during a ride.
struct FitSourceEvent {
    enum class Why { stale, disconnected };
    friend constexpr auto enumNames(Why)
    {
        return std::array{std::pair{Why::stale, std::string_view("stale")},
                          std::pair{Why::disconnected, std::string_view("disconnected")}};
    }

    std::int64_t t = 0; // ms since the Unix epoch
    std::string kind;   // source identifier of the source that was left
    Why why = Why::stale;

    template <class Self = FitSourceEvent>
    static auto fields()
    {
        return std::tuple{json::field("t", &Self::t), json::field("kind", &Self::kind),
                          json::field("why", &Self::why)};
    }
    friend bool operator==(const FitSourceEvent &, const FitSourceEvent &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::FitSourceEvent);
