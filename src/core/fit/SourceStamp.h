#pragma once

#include "core/support/Record.h"

#include <array>
#include <optional>
#include <string>

namespace taldo::core {

// A metric whose active source is recorded second by second.
enum class SourceMetric { power, cadence, hr, speed };
constexpr auto enumNames(SourceMetric)
{
    return std::array{std::pair{SourceMetric::power, std::string_view("power")},
                      std::pair{SourceMetric::cadence, std::string_view("cadence")},
                      std::pair{SourceMetric::hr, std::string_view("hr")},
                      std::pair{SourceMetric::speed, std::string_view("speed")}};
}

// Which source (a sensor slot identifier such as "trainer" or "power_2")
// supplied each headline value of one second.
struct SourceStamp {
    std::optional<std::string> power;
    std::optional<std::string> cadence;
    std::optional<std::string> hr;
    std::optional<std::string> speed;

    const std::optional<std::string> &operator[](SourceMetric metric) const
    {
        switch (metric) {
        case SourceMetric::power: return power;
        case SourceMetric::cadence: return cadence;
        case SourceMetric::hr: return hr;
        case SourceMetric::speed: break;
        }
        return speed;
    }

    template <class Self = SourceStamp>
    static auto fields()
    {
        return std::tuple{json::field("power", &Self::power), json::field("cadence", &Self::cadence),
                          json::field("hr", &Self::hr), json::field("speed", &Self::speed)};
    }
    friend bool operator==(const SourceStamp &, const SourceStamp &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::SourceStamp);
