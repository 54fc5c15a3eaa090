#pragma once

#include "ble/PeripheralCore.h"
#include "ble/PeripheralLink.h"

#include <memory>

namespace taldo::ble {

// The PeripheralLink of one real peripheral: a thin facade, callable from any
// thread, over its PeripheralCore on the devices thread. Reads, discoveries,
// subscriptions and connects are cancellable: cancelling one fails every
// pending request of the link and takes the connection down. Writes and RSSI
// readings are not.
class QtBluetoothPeripheral final : public PeripheralLink {
public:
    QtBluetoothPeripheral(core::Uuid id, std::string name, std::shared_ptr<PeripheralCore> core);

    core::Uuid id() const override { return m_id; }
    std::string name() const override { return m_name; }
    std::optional<std::string> advertisedName() const override;
    QCoro::Task<void> connect(std::stop_token stop) override;
    QCoro::Task<void> disconnect(std::stop_token stop) override;
    QCoro::Task<std::set<core::blecodec::BLEUUID>> discoverServices(std::vector<core::blecodec::BLEUUID> services,
                                                                    std::stop_token stop) override;
    QCoro::Task<std::set<core::blecodec::BLEUUID>> characteristics(core::blecodec::BLEUUID service,
                                                                   std::stop_token stop) override;
    QCoro::Task<std::vector<std::uint8_t>> read(core::blecodec::BLEUUID service,
                                                core::blecodec::BLEUUID characteristic, std::stop_token stop) override;
    QCoro::Task<void> write(core::blecodec::BLEUUID service, core::blecodec::BLEUUID characteristic,
                            std::vector<std::uint8_t> data, bool withResponse) override;
    QCoro::Task<runtime::Channel<Notification>> notifications(core::blecodec::BLEUUID service,
                                                              core::blecodec::BLEUUID characteristic,
                                                              std::stop_token stop) override;
    runtime::Channel<std::exception_ptr> disconnected() override;
    QCoro::Task<std::int64_t> readRSSI() override;

    PeripheralCore &core() const { return *m_core; }

private:
    template <typename T, typename Body>
    QCoro::Task<T> bridge(Body body, std::stop_token stop);

    const core::Uuid m_id;
    const std::string m_name;
    const std::shared_ptr<PeripheralCore> m_core;
};

} // namespace taldo::ble
