/*
 * Defines the telemetry quantities and the text each one is known by, with the enumerators and
 * their names kept in a single table.
 */
#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::ble {

// The quantity one telemetry value measures; the name carries the unit.
enum class SensorField { power_w, cadence_rpm, hr_bpm, speed_kmh, core_c, skin_c, hsi, room_c, humidity_pct };

// The argument's value is unused; its type selects this overload. A new enumerator needs its own
// pair here. The explicit string_view gives the pairs one common type, which std::array needs to
// deduce its element type.
constexpr auto enumNames(SensorField)
{
    using F = SensorField;
    return std::array{std::pair{F::power_w, std::string_view("power_w")},
                      std::pair{F::cadence_rpm, std::string_view("cadence_rpm")},
                      std::pair{F::hr_bpm, std::string_view("hr_bpm")},
                      std::pair{F::speed_kmh, std::string_view("speed_kmh")},
                      std::pair{F::core_c, std::string_view("core_c")},
                      std::pair{F::skin_c, std::string_view("skin_c")},
                      std::pair{F::hsi, std::string_view("hsi")},
                      std::pair{F::room_c, std::string_view("room_c")},
                      std::pair{F::humidity_pct, std::string_view("humidity_pct")}};
}

} // namespace taldo::ble
