#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <cstdint>
#include <string>
#include <vector>

namespace taldo::ble {

// A room thermometer heard only through its advertisements: no service at
// all; each reading is manufacturer data re-advertised through the central
// it was added to.
class SimulatedGovee final : public SimulatedPeripheral
{
public:
    SimulatedGovee(runtime::Clock &clock, std::string name);

    void emitReading(double tempC, double humidityPct, std::int64_t battery);
    // Stores the bytes as the advertisement's manufacturer data and, once the
    // thermometer is added to a central, advertises them.
    void emitManufacturerData(std::vector<std::uint8_t> manufacturerData);

    // The 8 bytes of an H5075 advertisement: company 0xEC88, temperature and
    // humidity packed big-endian with the sign in bit 23, battery. Numbers
    // that are not finite are refused with std::invalid_argument.
    static std::vector<std::uint8_t> h5075(double tempC, double humidityPct, std::int64_t battery);
};

} // namespace taldo::ble
