/*
 * Declares a link harness that gives tests a Qt central and lets them steer the fake bluetoothd
 * behind it. It must be built after FakeBluez has started, because its constructor already calls
 * the fake. Tests act through the overrides and watch the results on the links that central()
 * leads to.
 */
#pragma once

#include "FakeBluez.h"
#include "ble/LinkHarness.h"
#include "ble/QtBluetoothCentral.h"
#include "runtime/RealClock.h"

#include <QThread>

#include <memory>

namespace taldo::ble::test {

// The Qt links over the fake bluetoothd, their cores on a devices thread of
// their own, as in the application.
class QtHarness final : public contract::LinkHarness {
public:
    QtHarness();
    ~QtHarness() override;

    // Shares ownership: a copy kept beyond the harness would outlive the devices thread.
    std::shared_ptr<CentralLink> central() override { return m_central; }
    core::Uuid addPeripheral(const contract::PeripheralSpec &spec) override;
    void advertise(const core::Uuid &id) override;
    void notify(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                const core::blecodec::BLEUUID &characteristic, const contract::Bytes &value) override;
    void drop(const core::Uuid &id) override;
    void setRadio(bool on) override;
    void holdReads(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                   const core::blecodec::BLEUUID &characteristic) override;
    void releaseReads(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                      const core::blecodec::BLEUUID &characteristic) override;
    std::vector<contract::Bytes> writes(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                                        const core::blecodec::BLEUUID &characteristic) override;

    // Declared before the thread and the central, so it is destroyed after both.
    runtime::RealClock clock;

private:
    QThread m_devices;
    std::shared_ptr<QtBluetoothCentral> m_central;
};

} // namespace taldo::ble::test
