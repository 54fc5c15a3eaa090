/*
 * Packs a reading into manufacturer data, stores it on the base class and asks the central, if
 * there is one, to advertise it. Without a central the stored bytes wait for a later
 * advertisement.
 */
#include "ble/sim/SimulatedGovee.h"

#include "ble/sim/PayloadWriter.h"
#include "ble/sim/SimulatedCentral.h"
#include "core/support/Rounding.h"

#include <algorithm>

namespace taldo::ble {

SimulatedGovee::SimulatedGovee(runtime::Clock &clock, std::string name)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name))
{}

void SimulatedGovee::emitReading(double tempC, double humidityPct, std::int64_t battery)
{
    emitManufacturerData(h5075(tempC, humidityPct, battery));
}

void SimulatedGovee::emitManufacturerData(std::vector<std::uint8_t> manufacturerData)
{
    setManufacturerData(manufacturerData);
    if (auto added = central())
        added->advertise(id(), std::move(manufacturerData));
}

std::vector<std::uint8_t> SimulatedGovee::h5075(double tempC, double humidityPct, std::int64_t battery)
{
    const auto tenths = PayloadWriter::rounded(tempC * 10);
    const auto humidity = PayloadWriter::rounded(humidityPct * 10);
    const auto magnitude = tenths < 0 ? core::saturatingMul<std::int64_t>(tenths, -1) : tenths;
    // Temperature and humidity share one decimal number, in tenths: 21.5 and 45 % give 215 * 1000
    // + 450 = 215450, sent as 03 49 9A. The magnitude is used so the sign can travel as a separate
    // bit.
    auto v = core::saturatingAdd(core::saturatingMul<std::int64_t>(magnitude, 1000), humidity);
    if (tempC < 0)
        v |= 0x800000;
    const auto level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(battery, 0, 255) & 0x7F);
    return {0x88,
            0xEC,
            0x00,
            static_cast<std::uint8_t>((v >> 16) & 0xFF),
            static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>(v & 0xFF),
            level,
            0x00};
}

} // namespace taldo::ble
