#pragma once

#include "ble/drivers/SensorDriver.h"

namespace taldo::ble {

// A cadence sensor: crank cadence from its CSC Measurement, or, when it has
// no complete CSC service, from its Cycling Power Measurement (whose power
// it leaves alone). Home: the devices thread.
class CadenceDriver final : public SensorDriver {
public:
    CadenceDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration stoppedAfter);

protected:
    QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) override;

private:
    const runtime::Duration m_stoppedAfter;
};

} // namespace taldo::ble
