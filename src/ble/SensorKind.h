#pragma once

#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::ble {

// The kinds of device, in their canonical order: slots sort by it.
enum class SensorKind { trainer, heart_rate, power, cadence, core_temp, room_temp };

constexpr auto enumNames(SensorKind)
{
    using K = SensorKind;
    return std::array{std::pair{K::trainer, std::string_view("trainer")},
                      std::pair{K::heart_rate, std::string_view("heart_rate")},
                      std::pair{K::power, std::string_view("power")},
                      std::pair{K::cadence, std::string_view("cadence")},
                      std::pair{K::core_temp, std::string_view("core_temp")},
                      std::pair{K::room_temp, std::string_view("room_temp")}};
}

// Every kind, in declaration order.
constexpr std::array<SensorKind, 6> allSensorKinds()
{
    using K = SensorKind;
    return {K::trainer, K::heart_rate, K::power, K::cadence, K::core_temp, K::room_temp};
}

// The services a scan for devices of the kind looks for, in this order.
std::vector<core::blecodec::BLEUUID> scanServices(SensorKind kind);

} // namespace taldo::ble
