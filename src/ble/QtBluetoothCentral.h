#pragma once

#include "ble/CentralCore.h"
#include "ble/CentralLink.h"
#include "runtime/Clock.h"

#include <memory>

class QThread;

namespace taldo::ble {

// The CentralLink over QtBluetooth (BlueZ over D-Bus). A facade callable from
// any thread over its CentralCore, which lives on `home` (the devices thread,
// running an event loop) with every Qt Bluetooth object and every link's
// core. Streams are registered asynchronously there; peripheral() and
// retrieve() run at once on `home` and block other callers until it answers.
// `clock` stamps advertisements and notifications and must outlive the central.
class QtBluetoothCentral final : public CentralLink {
public:
    QtBluetoothCentral(QThread *home, const runtime::Clock &clock);
    ~QtBluetoothCentral() override;

    runtime::Channel<CentralState> state() override;
    runtime::Channel<DiscoveredPeripheral> scan(std::vector<core::blecodec::BLEUUID> services) override;
    void stopScan() override;
    runtime::Channel<Advertisement> advertisements(ScanFilter filter) override;
    std::shared_ptr<PeripheralLink> peripheral(const core::Uuid &id) override;
    std::vector<std::shared_ptr<PeripheralLink>> retrieve(const std::vector<core::Uuid> &ids) override;
    std::vector<RadioAdapter> adapters() override;

private:
    template <typename F>
    void post(F fn);

    std::shared_ptr<CentralCore> m_core;
};

} // namespace taldo::ble
