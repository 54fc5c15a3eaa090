#pragma once

// Names of Bluetooth LE services and characteristics.

#include "core/support/Record.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::core::blecodec {

// A service or characteristic identifier, held as lower-case text. Numbers on
// the Bluetooth SIG base are always held in their full 36-character form, so
// "2AD2", "00002ad2" and the long form name the same thing.
class BLEUUID {
public:
    // Any text is accepted: 4 or 8 hexadecimal digits are expanded on the SIG
    // base, everything else is only lower-cased.
    explicit BLEUUID(std::string_view text);
    // A 16-bit SIG number; a number may stand wherever an identifier is expected.
    BLEUUID(std::uint16_t sig);

    const std::string &raw() const { return m_raw; }
    // The 16-bit SIG number, when the identifier is one.
    std::optional<std::uint16_t> sig16() const;
    // Four lower-case hexadecimal digits for SIG numbers, the raw text otherwise.
    std::string description() const;

    friend bool operator==(const BLEUUID &, const BLEUUID &) = default;
    friend std::strong_ordering operator<=>(const BLEUUID &a, const BLEUUID &b) { return a.m_raw <=> b.m_raw; }

private:
    std::string m_raw;
};

// The services the system knows. Each is built once, on first use.
struct BLEService {
    BLEService() = delete;
    static const BLEUUID &ftms();
    static const BLEUUID &cyclingPower();
    static const BLEUUID &heartRate();
    static const BLEUUID &cyclingSpeedCadence();
    static const BLEUUID &deviceInformation();
    static const BLEUUID &battery();
    static const BLEUUID &healthThermometer();
    static const BLEUUID &environmentalSensing();
    static const BLEUUID &coreTemperature();
};

// The characteristics the system knows. Each is built once, on first use.
struct BLECharacteristic {
    BLECharacteristic() = delete;
    static const BLEUUID &fitnessMachineFeature();
    static const BLEUUID &indoorBikeData();
    static const BLEUUID &supportedResistanceRange();
    static const BLEUUID &supportedPowerRange();
    static const BLEUUID &controlPoint();
    static const BLEUUID &machineStatus();
    static const BLEUUID &cyclingPowerMeasurement();
    static const BLEUUID &heartRateMeasurement();
    static const BLEUUID &cscMeasurement();
    static const BLEUUID &manufacturerName();
    static const BLEUUID &modelNumber();
    static const BLEUUID &batteryLevel();
    static const BLEUUID &temperatureMeasurement();
    static const BLEUUID &temperature();
    static const BLEUUID &coreBodyTemperature();
    // Not a GATT characteristic: the key under which the manufacturer data of
    // advertisement-only sensors is traced.
    static const BLEUUID &advertisement();
};

} // namespace taldo::core::blecodec

template <>
struct std::hash<taldo::core::blecodec::BLEUUID> {
    std::size_t operator()(const taldo::core::blecodec::BLEUUID &id) const noexcept
    {
        return std::hash<std::string>{}(id.raw());
    }
};

namespace taldo::core::json {

// A single JSON string, read through the same normalisation as the text constructor.
template <>
struct Coder<blecodec::BLEUUID> {
    static constexpr std::string_view kind = "string";
    blecodec::BLEUUID decode(const Json &j) const;
    Json encode(const blecodec::BLEUUID &v) const;
};

} // namespace taldo::core::json
