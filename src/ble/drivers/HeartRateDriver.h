#pragma once

#include "ble/drivers/SensorDriver.h"

namespace taldo::ble {

// A heart-rate strap: one `hr_bpm` event per Heart Rate Measurement with a
// positive rate; the RR intervals are not used. Home: the devices thread.
class HeartRateDriver final : public SensorDriver {
public:
    HeartRateDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock);

protected:
    QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) override;
};

} // namespace taldo::ble
