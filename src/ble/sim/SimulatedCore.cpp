/*
 * Builds a temperature packet as a flags byte followed by the fields, and passes it to the base
 * class's emitRaw, which drops it unless a link is up and someone subscribes.
 */
#include "ble/sim/SimulatedCore.h"

#include "ble/sim/PayloadWriter.h"

#include <algorithm>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

SimulatedCore::SimulatedCore(runtime::Clock &clock, std::string name)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), "greenTEG", "Simulated CORE")
{
    setValue(std::nullopt, BLEService::coreTemperature(), BLECharacteristic::coreBodyTemperature(),
             Push::notify);
}

void SimulatedCore::emitReading(std::optional<double> coreC, std::optional<double> skinC,
                                std::optional<double> hsi)
{
    std::uint8_t flags = 0;
    // The fields gather in their own writer because the flags byte leads the packet but is settled
    // only after both optional fields are examined. A core of 37.25 contributes 3725.
    PayloadWriter fields;
    fields.s16(coreC ? PayloadWriter::rounded(*coreC * 100) : 0x7FFF);
    if (skinC) {
        flags |= 0x01;
        fields.s16(PayloadWriter::rounded(*skinC * 100));
    }
    if (hsi) {
        flags |= 0x20;
        fields.u8(
            static_cast<std::uint8_t>(std::clamp<std::int64_t>(PayloadWriter::rounded(*hsi * 10), 0, 255)));
    }
    emitRaw(BLEService::coreTemperature(), BLECharacteristic::coreBodyTemperature(),
            PayloadWriter().u8(flags).append(fields.bytes).bytes);
}

} // namespace taldo::ble
