#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::core {

// Where a cadence stands against a step's cadence range.
enum class CadenceBand { low, inRange, high };
constexpr auto enumNames(CadenceBand)
{
    return std::array{std::pair{CadenceBand::low, std::string_view("low")},
                      std::pair{CadenceBand::inRange, std::string_view("inRange")},
                      std::pair{CadenceBand::high, std::string_view("high")}};
}

// The band of rpm against [lo - tolerance, hi + tolerance] (bounds inclusive);
// absent without a cadence or without any bound.
constexpr std::optional<CadenceBand> cadenceBandOf(std::optional<std::int64_t> rpm, std::optional<double> lo,
                                                   std::optional<double> hi, double tolerance)
{
    if (!rpm)
        return std::nullopt;
    const auto value = static_cast<double>(*rpm);
    if (lo && *lo - tolerance > value)
        return CadenceBand::low;
    if (lo && !hi)
        return CadenceBand::inRange;
    if (!lo && !hi)
        return std::nullopt;
    if (value > *hi + tolerance)
        return CadenceBand::high;
    return CadenceBand::inRange;
}

} // namespace taldo::core
