#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <cstdint>
#include <string>

namespace taldo::ble {

// An Environmental Sensing room thermometer. One built without `notifies`
// refuses subscriptions, so its reader has to poll the value.
class SimulatedRoomSensor final : public SimulatedPeripheral
{
public:
    SimulatedRoomSensor(runtime::Clock &clock, std::string name, bool notifies);

    // Stores the temperature (0.01 °C, clamped to 16 bits) for reads and
    // notifies it. A number that is not finite is refused with std::invalid_argument.
    void emitReading(double roomC);
    // Reads of the temperature so far.
    std::int64_t reads() const;

protected:
    void didRead(const BLEUUID &service, const BLEUUID &characteristic) override;
    void checkNotify(const BLEUUID &service, const BLEUUID &characteristic) override;

private:
    const bool m_notifies;
    std::int64_t m_reads = 0;
};

} // namespace taldo::ble
