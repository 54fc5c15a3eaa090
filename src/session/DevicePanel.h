#pragma once

#include "ble/CadenceRoute.h"
#include "ble/DeviceStatus.h"
#include "ble/SensorField.h"
#include "ble/SensorSlot.h"
#include "ble/Transport.h"
#include "core/blecodec/FixedGear.h"
#include "runtime/Clock.h"
#include "session/Metric.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::session {

// The rules and Spanish texts behind the devices screens: device rows and
// limits, role labels, which slots serve a metric, the line of a device's
// latest values, packet-rate and cadence notes, status explanations, typed
// fixed gears and room temperatures, and the rewriting of stored tile
// choices. Pure functions and constants.
struct DevicePanel {
    DevicePanel() = delete;

    struct CadenceCandidate {
        // The slot of a connected device.
        ble::SensorSlot slot;
        std::string name;
        // Whether the device delivers cadence.
        bool cadence = false;
        friend bool operator==(const CadenceCandidate &, const CadenceCandidate &) = default;
    };

    // A typed fixed gear: a valid gear, an emptied field, or nothing usable.
    struct GearInput {
        enum class Kind { value, clear, invalid };
        Kind kind = Kind::invalid;
        // Present exactly for `value`.
        std::optional<core::blecodec::FixedGear> gear{};

        static GearInput value(core::blecodec::FixedGear g) { return {Kind::value, g}; }
        static GearInput clear() { return {Kind::clear, std::nullopt}; }
        static GearInput invalid() { return {Kind::invalid, std::nullopt}; }
        friend bool operator==(const GearInput &, const GearInput &) = default;
    };

    // A typed room temperature: °C rounded to a tenth, an emptied field, or nothing usable.
    struct RoomTempInput {
        enum class Kind { value, clear, invalid };
        Kind kind = Kind::invalid;
        // Present exactly for `value`.
        std::optional<double> celsius{};

        static RoomTempInput value(double c) { return {Kind::value, c}; }
        static RoomTempInput clear() { return {Kind::clear, std::nullopt}; }
        static RoomTempInput invalid() { return {Kind::invalid, std::nullopt}; }
        friend bool operator==(const RoomTempInput &, const RoomTempInput &) = default;
    };

    // A device's latest value of a field and the monotonic instant it arrived.
    struct TimedValue {
        double value = 0;
        runtime::MonotonicTime at;
    };

    // The chainrings and cogs offered, in teeth.
    static constexpr std::array<std::int64_t, 5> gearPresets{34, 36, 39, 50, 52};
    static constexpr std::array<std::int64_t, 2> gearCogs{14, 18};

    // printf "%.<digits>f" with a decimal comma.
    static std::string decimal(double value, int digits);
    // "Revavez", "Frecuencia cardíaca", "Potenciómetro 2", …
    static std::string label(ble::SensorSlot slot);
    // The first slot of every kind plus the present ones, in slot order.
    static std::vector<ble::SensorSlot> rows(const std::set<ble::SensorSlot> &present);
    static bool canAddAnother(ble::SensorKind kind, const std::vector<ble::SensorSlot> &rows);
    static std::optional<ble::SensorSlot> nextSlot(ble::SensorKind kind, const std::vector<ble::SensorSlot> &rows);
    // Power is served by the trainer and meters, heart rate by straps;
    // cadence and speed by no choosable slot.
    static bool belongs(ble::SensorSlot slot, Metric metric);
    static std::vector<ble::SensorSlot> group(Metric metric, const std::vector<ble::SensorSlot> &withDevice);
    // The stored preferred slot while it parses, serves the metric and is assigned.
    static std::optional<ble::SensorSlot> effectivePrimary(Metric metric, const std::optional<std::string> &stored,
                                                           const std::vector<ble::SensorSlot> &assigned);
    static runtime::Duration freshness(ble::SensorField field);
    // The fresh values of a device joined with " · ", or "—".
    static std::string valuesLine(ble::SensorSlot slot, const std::map<ble::SensorField, TimedValue> &values,
                                  runtime::MonotonicTime now);
    // "cada 0,5 s" from the packets counted since the first.
    static std::optional<std::string> rateText(std::int64_t count, runtime::MonotonicTime firstAt,
                                               runtime::MonotonicTime at);
    static std::optional<std::string> cadenceRouteNote(std::optional<ble::CadenceRoute> route,
                                                       const std::optional<std::string> &other);
    // A power meter that delivers cadence, else any cadence sensor.
    static std::optional<std::string> otherCadenceSource(const std::vector<CadenceCandidate> &candidates);
    static GearInput parseGear(std::string_view text, std::int64_t cog);
    static RoomTempInput parseRoomTemp(std::string_view text);
    // Tenths of a degree, halves up.
    static double roundRoomTemp(double celsius);
    // Every value that names a slot is rewritten as the slot's current id.
    static std::map<std::string, std::string> migrateTileSources(const std::map<std::string, std::string> &stored);
    static std::optional<std::string> statusDetail(ble::DeviceStatus status, const std::optional<std::string> &detail,
                                                   ble::Transport transport);
};

} // namespace taldo::session
