#pragma once

#include "ble/CadenceRoute.h"
#include "ble/SensorSlot.h"
#include "core/blecodec/FixedGear.h"
#include "core/fit/FitDevice.h"
#include "core/program/ProgramRoad.h"
#include "session/SensorView.h"
#include "session/StripItem.h"
#include "session/TempView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::session {

// The Spanish texts of the ride and results screens: temperatures of the
// metric strip, the cadence tile, distance and speed, how speed is obtained,
// and two kinds of recorded ride events. Pure functions.
struct CockpitWords {
    CockpitWords() = delete;

    // The body entry, then the room entry, each when there is a value or a sensor.
    static std::vector<StripItem> tempItems(const TempView &temps, const std::vector<SensorView> &sensors);
    // "primary:<metric>:<slot id or auto>" as "Principal de …: …".
    static std::optional<std::string> primaryEvent(std::string_view event, const std::vector<core::FitDevice> &devices);
    // "control:erg" and "control:free".
    static std::optional<std::string> controlEvent(std::string_view event);

    static std::optional<std::string> cadenceFootnote(const std::optional<std::string> &source,
                                                      std::optional<ble::CadenceRoute> trainerRoute, bool hasCadence);
    static std::string cadenceValue(std::optional<std::int64_t> cadence, bool estimated);
    // The trainer's cadence shown while it comes from a fixed gear.
    static bool cadenceEstimated(const std::optional<ble::SensorSlot> &shown,
                                 std::optional<ble::CadenceRoute> trainerRoute);
    static std::optional<std::string> cadenceLatest(std::optional<std::int64_t> cadence,
                                                    const std::optional<ble::SensorSlot> &shown,
                                                    std::optional<ble::CadenceRoute> trainerRoute);
    static std::string gearInfo(const core::blecodec::FixedGear &gear);

    static std::string km(double metres, bool estimated);
    // Km/h from m/s, without a unit.
    static std::string kmh(double metresPerSecond);
    static std::optional<double> avgSpeedKmh(std::optional<double> distance_m, std::int64_t seconds);
    static std::vector<std::string> roadInfo(const std::optional<core::ProgramRoad> &road,
                                             const std::optional<std::string> &missing, bool estimated);
};

} // namespace taldo::session
