#pragma once

// Room thermometers that only broadcast: their readings travel in the
// manufacturer data of their advertisements.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace taldo::core::blecodec {

struct GoveeReading {
    std::string model; // "H5074", or "H5072/H5075" when only the company identifier told it
    std::optional<double> temp_c;
    std::optional<double> humidity_pct;
    std::optional<std::int64_t> battery_pct;
    // Flagged invalid by the device, or out of -40..100 °C; temperature and humidity are then absent.
    bool error = false;

    // `manufacturerData` begins with the 2-byte company identifier; `localName`
    // is the advertised name, or else the peripheral's name.
    static std::optional<GoveeReading> parse(std::span<const std::uint8_t> manufacturerData,
                                             std::optional<std::string_view> localName);
    // The advertised name without its maker prefix.
    static std::string displayName(std::string_view name);
    static bool isGoveeName(std::optional<std::string_view> name);

    friend bool operator==(const GoveeReading &, const GoveeReading &) = default;
};

} // namespace taldo::core::blecodec
