#pragma once

#include "ble/BluezIdentity.h"
#include "ble/CentralState.h"
#include "ble/Notification.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace taldo::ble {

class CentralCore;

// All state of one peripheral link, over Qt's LE controller for it.
// Home: the devices thread, with every Qt Bluetooth object; every member runs
// there. The facade (QtBluetoothPeripheral) reaches it with runtime::callOn.
//
// Each request gets a one-shot Completion that a Qt signal later settles;
// requests of one kind on one characteristic are answered first in, first
// out. A drop, the radio going off or a cancelled caller fails every pending
// request at once (failAll). Qt discovers services once per connection, so
// later discoveries answer from what it found.
//
// Every connection gets a controller of its own, made on the adapter of the
// moment: one that failed to connect, or whose connection ended, is let go.
// A connect asked while a disconnect is on its way waits for it and then
// connects anew; disconnection streams taken meanwhile wait for the next
// disconnection, not that one.
class PeripheralCore final : public QObject, public std::enable_shared_from_this<PeripheralCore> {
public:
    using Key = std::pair<core::blecodec::BLEUUID, core::blecodec::BLEUUID>; // service, characteristic
    using Bytes = std::vector<std::uint8_t>;

    PeripheralCore(core::Uuid id, BluezIdentity identity, std::string name, const runtime::Clock &clock,
                   CentralCore *central);
    ~PeripheralCore() override;

    runtime::Completion<void> connect();
    void disconnect();
    runtime::Completion<std::set<core::blecodec::BLEUUID>> discoverServices(std::vector<core::blecodec::BLEUUID> wanted);
    runtime::Completion<std::set<core::blecodec::BLEUUID>> characteristics(const core::blecodec::BLEUUID &service);
    runtime::Completion<Bytes> read(const Key &key);
    runtime::Completion<void> write(const Key &key, const Bytes &data, bool withResponse);
    runtime::Completion<void> subscribe(const Key &key, runtime::Sender<Notification> sink);
    runtime::Completion<std::int64_t> readRSSI();
    void watchDisconnect(runtime::Sender<std::exception_ptr> sink);
    // A caller gave up waiting: every pending request fails with the
    // cancellation and the connection is taken down (reported as a drop).
    void cancelAll();

    // From the central.
    void radioOn();
    void radioLost(CentralState state);

    std::optional<std::string> advertisedName;

private:

    bool connectedNow() const;
    void issueConnect();
    void makeController();
    void discardController();
    void onConnected();
    void onControllerError(QLowEnergyController::Error error);
    void onControllerDisconnected();
    void onDiscoveryFinished();
    void didDisconnect(std::exception_ptr error);
    void failAll(std::exception_ptr error);

    QLowEnergyService *service(const core::blecodec::BLEUUID &uuid) const;
    QLowEnergyService *serviceObject(const core::blecodec::BLEUUID &uuid);
    std::optional<QLowEnergyCharacteristic> characteristic(const Key &key) const;
    void answerCharacteristics(const core::blecodec::BLEUUID &service);
    void onServiceError(const core::blecodec::BLEUUID &service, QLowEnergyService::ServiceError error);
    void onDescriptorWritten(const core::blecodec::BLEUUID &service, const QLowEnergyDescriptor &descriptor);
    void onChanged(const core::blecodec::BLEUUID &service, const QLowEnergyCharacteristic &c, const QByteArray &value);
    std::exception_ptr platformError(QLowEnergyService::ServiceError error) const;

    const core::Uuid m_id;
    const BluezIdentity m_identity;
    const std::string m_name;
    const runtime::Clock &m_clock;
    QPointer<CentralCore> m_central;

    QLowEnergyController *m_controller = nullptr;
    bool m_wasConnected = false;
    std::exception_ptr m_lastError;
    bool m_disconnectRequested = false;
    // A disconnect asked for is on its way to BlueZ.
    bool m_closing = false;

    std::vector<runtime::Completion<void>> m_connecting;
    // Connects asked while closing: issued once the close is done.
    std::vector<runtime::Completion<void>> m_afterClose;
    std::vector<std::pair<std::set<core::blecodec::BLEUUID>, runtime::Completion<std::set<core::blecodec::BLEUUID>>>>
        m_serviceRequests;
    std::map<core::blecodec::BLEUUID, std::deque<runtime::Completion<std::set<core::blecodec::BLEUUID>>>>
        m_characteristicRequests;
    std::map<Key, std::deque<runtime::Completion<Bytes>>> m_reads;
    std::map<Key, std::deque<runtime::Completion<void>>> m_writes;
    std::map<Key, std::vector<runtime::Completion<void>>> m_notifyRequests;

    std::map<Key, std::map<std::uint64_t, runtime::Sender<Notification>>> m_subscribers;
    std::map<std::uint64_t, runtime::Sender<std::exception_ptr>> m_dropWatchers;
    // Taken while closing: they wait for the disconnection after this close.
    std::map<std::uint64_t, runtime::Sender<std::exception_ptr>> m_laterWatchers;
    std::uint64_t m_nextToken = 0;

    // Per connection.
    std::map<core::blecodec::BLEUUID, QLowEnergyService *> m_services;
    std::set<Key> m_notifying;
    std::set<Key> m_enabling;
};

} // namespace taldo::ble
