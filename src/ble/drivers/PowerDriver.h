#pragma once

#include "ble/drivers/SensorDriver.h"

namespace taldo::ble {

// A cycling power meter: power and, from its crank data, cadence (which its
// capabilities do not claim; the sink's onCrankCadence tells the manager).
// Home: the devices thread.
class PowerDriver final : public SensorDriver {
public:
    PowerDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration stoppedAfter);

protected:
    QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) override;

private:
    const runtime::Duration m_stoppedAfter;
};

} // namespace taldo::ble
