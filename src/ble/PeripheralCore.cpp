/*
 * Drives one peripheral's link through Qt's Bluetooth LE classes and turns Qt's signals into
 * completions and streams. A caller connects, discovers services, then a service's
 * characteristics, and only then can read, write or subscribe; requests wait in member lists until
 * the matching signal handler answers them. An established link ends in didDisconnect(), which
 * drops the controller, fails what is pending and closes the streams. A connect asked during a
 * close waits in m_afterClose and starts when the close is over. The object must be owned by a
 * shared_ptr, because the streams' termination handlers hold weak pointers to it.
 */
#include "ble/PeripheralCore.h"

#include "ble/BLEError.h"
#include "ble/CentralCore.h"
#include "ble/PlatformError.h"
#include "runtime/Errors.h"

#include <QBluetoothDeviceInfo>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QMetaEnum>

#include <algorithm>
#include <iterator>

namespace taldo::ble {

using core::blecodec::BLEUUID;

namespace {

// Keys built from Qt's signals must compare equal to the keys callers pass in, so identifiers are
// converted here before a lookup.
BLEUUID fromQt(const QBluetoothUuid &uuid)
{
    return BLEUUID(uuid.toString(QUuid::WithoutBraces).toStdString());
}

QBluetoothUuid toQt(const BLEUUID &uuid)
{
    return QBluetoothUuid(QString::fromStdString(uuid.raw()));
}

template <typename E>
std::string enumName(E value)
{
    // valueToKey() returns null for a value the enum does not declare.
    const char *key = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
    return key ? key : "UnknownError";
}

// Reports a failed precondition through the completion, so that callers meet it in the same place
// as a later failure.
template <typename T, typename E>
runtime::Completion<T> failed(const E &error)
{
    runtime::Completion<T> done;
    done.fail(std::make_exception_ptr(error));
    return done;
}

template <typename C>
void failEach(C &completions, const std::exception_ptr &error)
{
    for (auto &c : completions)
        c.fail(error);
}

} // namespace

PeripheralCore::PeripheralCore(core::Uuid id, BluezIdentity identity, std::string name, const runtime::Clock &clock,
                               CentralCore *central)
    : m_id(id), m_identity(identity), m_name(std::move(name)), m_clock(clock), m_central(central)
{
}

PeripheralCore::~PeripheralCore()
{
    // No signal can answer the pending requests any more; they fail here so that their callers do
    // not wait forever.
    failAll(std::make_exception_ptr(BLEError::disconnected()));
    // The termination handlers find their weak pointer expired by now, so finishing a sink does
    // not touch the map being walked.
    for (auto &[key, sinks] : m_subscribers)
        for (auto &[token, sink] : sinks)
            sink.finish();
}

bool PeripheralCore::connectedNow() const
{
    // The controller's state alone is not enough: until onConnected() has run, the link does not
    // count as up. A closing link does not count either, so it takes no new requests.
    if (!m_controller || !m_wasConnected)
        return false;
    const auto state = m_controller->state();
    return state == QLowEnergyController::ConnectedState || state == QLowEnergyController::DiscoveringState ||
           state == QLowEnergyController::DiscoveredState;
}

runtime::Completion<void> PeripheralCore::connect()
{
    runtime::Completion<void> done;
    if (m_closing) {
        // BlueZ would refuse a connect before the disconnect it is working
        // on, and the close would fail it: it waits for the close instead.
        m_afterClose.push_back(done);
        return done;
    }
    if (connectedNow()) {
        done.complete();
        return done;
    }
    // Withdraws an earlier disconnect request, so that a later drop is reported to the watchers
    // with its error.
    m_disconnectRequested = false;
    // Queued whatever the radio's state: while the radio is off nothing more happens here, and
    // radioOn() issues the attempt later.
    m_connecting.push_back(done);
    if (m_central && m_central->state() == CentralState::poweredOn)
        issueConnect();
    return done;
}

void PeripheralCore::issueConnect()
{
    if (!m_controller)
        makeController();
    // During an attempt the state is no longer unconnected, so a second connect() starts nothing
    // and shares the outcome of the first.
    if (m_controller->state() == QLowEnergyController::UnconnectedState) {
        // An error left from the last attempt must not be given as the reason for this one's end.
        m_lastError = nullptr;
        m_controller->connectToDevice();
    }
}

void PeripheralCore::makeController()
{
    QBluetoothDeviceInfo info(QBluetoothAddress(m_identity.address), QString::fromStdString(m_name), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    // Qt fixes the local adapter when the controller is made: the adapter of
    // the moment, which may not be the one of the last attempt.
    const auto adapter = m_central ? m_central->adapterAddress() : 0;
    // An adapter address of 0 means none is known, and Qt picks the adapter.
    m_controller = adapter ? QLowEnergyController::createCentral(info, QBluetoothAddress(adapter), this)
                           : QLowEnergyController::createCentral(info, this);
    // The address type has to be set before connectToDevice(), which uses it to reach the device.
    m_controller->setRemoteAddressType(m_identity.type == BluezIdentity::AddressType::randomAddress
                                           ? QLowEnergyController::RandomAddress
                                           : QLowEnergyController::PublicAddress);
    auto *controller = m_controller;
    // With this object as the receiver, discardController() can cut these connections in one call.
    QObject::connect(controller, &QLowEnergyController::connected, this, [this] { onConnected(); });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, this,
                     [this](QLowEnergyController::Error error) { onControllerError(error); });
    QObject::connect(controller, &QLowEnergyController::disconnected, this, [this] { onControllerDisconnected(); });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this, [this] { onDiscoveryFinished(); });
}

void PeripheralCore::discardController()
{
    // The service objects are children of this object, not of the controller, so they would
    // outlive it if they were not deleted here.
    for (auto &[uuid, service] : m_services)
        delete service;
    m_services.clear();
    // Enabled notifications belong to the link that has gone; a subscription on the next link must
    // write its descriptor again.
    m_notifying.clear();
    m_enabling.clear();
    m_wasConnected = false;
    if (!m_controller)
        return;
    // The member is cleared and the signals are cut before the disconnection starts, so its
    // outcome cannot come back into onControllerDisconnected() and end a newer link.
    auto *controller = std::exchange(m_controller, nullptr);
    QObject::disconnect(controller, nullptr, this, nullptr);
    if (controller->state() != QLowEnergyController::UnconnectedState)
        controller->disconnectFromDevice();
    // Deletion is deferred because this may run inside one of the controller's own signals, as it
    // does from onControllerError().
    controller->deleteLater();
}

void PeripheralCore::onConnected()
{
    if (m_central)
        m_central->sought(m_id);
    m_wasConnected = true;
    // The list is emptied first, so a connect made by a resumed caller joins a new list and not
    // the one being walked.
    auto waiting = std::exchange(m_connecting, {});
    for (auto &c : waiting)
        c.complete();
}

void PeripheralCore::onControllerError(QLowEnergyController::Error error)
{
    // Kept as a member because a disconnected signal may follow, and its handler then reports this
    // error as the reason.
    m_lastError = std::make_exception_ptr(
        PlatformError(enumName(error), m_controller ? m_controller->errorString().toStdString() : std::string()));
    if (!m_wasConnected) {
        // BlueZ has no object for the device under this adapter yet.
        if (error == QLowEnergyController::UnknownRemoteDeviceError && m_central)
            m_central->seek(m_id);
        auto waiting = std::exchange(m_connecting, {});
        failEach(waiting, m_lastError);
        // A controller that failed to connect may keep failing (its adapter
        // gone): the next attempt gets a new one.
        discardController();
    } else {
        // On an established link the controller's error fails the service discoveries only; reads,
        // writes and subscriptions wait for their own signals or for the disconnection.
        auto requests = std::exchange(m_serviceRequests, {});
        for (auto &[wanted, c] : requests)
            c.fail(m_lastError);
    }
}

void PeripheralCore::onControllerDisconnected()
{
    if (!m_wasConnected) {
        // A connection attempt that never completed: BlueZ gave up (its own
        // time-out included). The link does not retry.
        auto waiting = std::exchange(m_connecting, {});
        failEach(waiting, m_lastError ? m_lastError : std::make_exception_ptr(BLEError::unreachable()));
        discardController();
        return;
    }
    // A null error, from a link that closed without one, becomes BLEError::disconnected inside the
    // call.
    didDisconnect(m_lastError);
}

void PeripheralCore::disconnect()
{
    if (m_central)
        m_central->sought(m_id);
    // Makes didDisconnect() report null to the watchers, which marks the drop as asked for.
    m_disconnectRequested = true;
    // A connect asked after an earlier disconnect is given up with this one.
    failEach(m_afterClose, std::make_exception_ptr(BLEError::disconnected()));
    m_afterClose.clear();
    // A close is already under way and its signal will finish the work, so a repeated call starts
    // no second one.
    if (m_closing)
        return;
    if (m_controller && m_wasConnected && m_controller->state() != QLowEnergyController::UnconnectedState &&
        m_controller->state() != QLowEnergyController::ClosingState) {
        // The link is still up, so the rest waits for Qt's disconnected signal. Until then
        // connect() and watchDisconnect() see this flag and put their requests aside for the next
        // link.
        m_closing = true;
        m_controller->disconnectFromDevice();
        return;
    }
    // There is no open link whose end must be awaited. A connection attempt still in progress is
    // dropped, and its callers fail with BLEError::disconnected.
    didDisconnect(nullptr);
}

void PeripheralCore::didDisconnect(std::exception_ptr error)
{
    if (!error)
        error = std::make_exception_ptr(BLEError::disconnected());
    m_closing = false;
    // Taken out before failAll(), which would otherwise fail the very connects that are to start
    // after this close.
    auto afterClose = std::exchange(m_afterClose, {});
    // The controller goes before the failures are reported, so a caller they wake finds
    // connectedNow() false and not a link that has ended.
    discardController();
    failAll(error);
    auto subscribers = std::exchange(m_subscribers, {});
    for (auto &[key, sinks] : subscribers)
        for (auto &[token, sink] : sinks)
            sink.finish();
    // Two sets move in one step: the present watchers are told below, and those registered during
    // the close become the watchers of the next link.
    auto watchers = std::exchange(m_dropWatchers, std::exchange(m_laterWatchers, {}));
    // Worked out before the flag is cleared for the connects that waited; null stands for a
    // requested disconnection.
    const auto reported = m_disconnectRequested ? nullptr : error;
    for (auto &[token, sink] : watchers) {
        // A watcher gets exactly one value and then the end of its stream.
        sink.send(reported);
        sink.finish();
    }
    if (afterClose.empty())
        return;
    // The connects that waited for the close: a new connection, on a new
    // controller, or on the radio's return.
    m_disconnectRequested = false;
    // If the radio is off, the connects stay in this list until radioOn() issues them.
    m_connecting = std::move(afterClose);
    if (m_central && m_central->state() == CentralState::poweredOn)
        issueConnect();
}

void PeripheralCore::failAll(std::exception_ptr error)
{
    // The lists are emptied before the first failure is reported, so a request made in response to
    // one joins a fresh list and is not failed along with the old ones.
    auto connecting = std::exchange(m_connecting, {});
    auto afterClose = std::exchange(m_afterClose, {});
    auto services = std::exchange(m_serviceRequests, {});
    auto characteristics = std::exchange(m_characteristicRequests, {});
    auto reads = std::exchange(m_reads, {});
    auto writes = std::exchange(m_writes, {});
    auto notifies = std::exchange(m_notifyRequests, {});
    failEach(connecting, error);
    failEach(afterClose, error);
    for (auto &[wanted, c] : services)
        c.fail(error);
    for (auto &[uuid, list] : characteristics)
        failEach(list, error);
    for (auto &[key, list] : reads)
        failEach(list, error);
    for (auto &[key, list] : writes)
        failEach(list, error);
    for (auto &[key, list] : notifies)
        failEach(list, error);
}

void PeripheralCore::cancelAll()
{
    // Fails with CancelledError and not with a link error, so that callers can tell the two apart.
    failAll(std::make_exception_ptr(runtime::CancelledError()));
    // An established link keeps its controller until Qt reports the end, so that didDisconnect()
    // still closes the streams and tells the watchers. A mere attempt has no such end to wait for
    // and is discarded at once.
    if (m_controller && m_wasConnected)
        m_controller->disconnectFromDevice();
    else if (m_controller)
        discardController();
}

void PeripheralCore::radioOn()
{
    if (m_connecting.empty())
        return;
    // A link that is already up sends no new connected signal, so the waiting connects are
    // answered directly.
    if (connectedNow()) {
        onConnected();
        return;
    }
    issueConnect();
}

void PeripheralCore::radioLost(CentralState state)
{
    // Ends the link at once without waiting for Qt's signal. Watchers receive the unavailable
    // error unless a disconnect had been requested.
    didDisconnect(std::make_exception_ptr(BLEError::unavailable(state)));
}

runtime::Completion<std::set<BLEUUID>> PeripheralCore::discoverServices(std::vector<BLEUUID> wanted)
{
    if (!connectedNow())
        return failed<std::set<BLEUUID>>(BLEError::notConnected());
    runtime::Completion<std::set<BLEUUID>> done;
    // Queued before the state is examined, because onDiscoveryFinished() answers from this list,
    // within this very call when discovery is already done.
    m_serviceRequests.emplace_back(std::set<BLEUUID>(wanted.begin(), wanted.end()), done);
    switch (m_controller->state()) {
    case QLowEnergyController::DiscoveredState:
        onDiscoveryFinished();
        break;
    case QLowEnergyController::ConnectedState:
        m_controller->discoverServices();
        break;
    default:
        break; // discovering: answered when it finishes
    }
    return done;
}

void PeripheralCore::onDiscoveryFinished()
{
    std::set<BLEUUID> all;
    for (const auto &uuid : m_controller->services())
        all.insert(fromQt(uuid));
    auto requests = std::exchange(m_serviceRequests, {});
    for (auto &[wanted, c] : requests) {
        // An empty request means every service the peripheral offers.
        if (wanted.empty()) {
            c.complete(all);
            continue;
        }
        std::set<BLEUUID> found;
        // Both sets share one ordering, as set_intersection() requires. With A, B and C offered
        // and B and D wanted, the answer is B alone; an absent service is not an error.
        std::set_intersection(all.begin(), all.end(), wanted.begin(), wanted.end(), std::inserter(found, found.end()));
        c.complete(std::move(found));
    }
}

QLowEnergyService *PeripheralCore::service(const BLEUUID &uuid) const
{
    const auto it = m_services.find(uuid);
    return it == m_services.end() ? nullptr : it->second;
}

QLowEnergyService *PeripheralCore::serviceObject(const BLEUUID &uuid)
{
    if (auto *existing = service(uuid))
        return existing;
    // Service objects can be made only after discovery has finished. The null result becomes
    // missingService in characteristics().
    if (m_controller->state() != QLowEnergyController::DiscoveredState ||
        !m_controller->services().contains(toQt(uuid)))
        return nullptr;
    auto *s = m_controller->createServiceObject(toQt(uuid), this);
    if (!s)
        return nullptr;
    // One object per service is kept until discardController(), so its signals are connected once
    // and each event is handled once.
    m_services.emplace(uuid, s);
    QObject::connect(s, &QLowEnergyService::stateChanged, this, [this, uuid](QLowEnergyService::ServiceState state) {
        if (state == QLowEnergyService::RemoteServiceDiscovered)
            answerCharacteristics(uuid);
    });
    QObject::connect(s, &QLowEnergyService::characteristicRead, this,
                     [this, uuid](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                         // The signal names the characteristic but not the request, so the value
                         // goes to the oldest read: two reads of one characteristic are answered
                         // in the order asked. The queue may be empty if failAll() ran while the
                         // answer was on its way.
                         auto it = m_reads.find({uuid, fromQt(c.uuid())});
                         if (it == m_reads.end() || it->second.empty())
                             return;
                         auto done = it->second.front();
                         it->second.pop_front();
                         done.complete(Bytes(value.begin(), value.end()));
                     });
    QObject::connect(s, &QLowEnergyService::characteristicWritten, this,
                     [this, uuid](const QLowEnergyCharacteristic &c, const QByteArray &) {
                         // Matched like reads, oldest first; only writes with response wait here.
                         auto it = m_writes.find({uuid, fromQt(c.uuid())});
                         if (it == m_writes.end() || it->second.empty())
                             return;
                         auto done = it->second.front();
                         it->second.pop_front();
                         done.complete();
                     });
    QObject::connect(s, &QLowEnergyService::characteristicChanged, this,
                     [this, uuid](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                         onChanged(uuid, c, value);
                     });
    QObject::connect(s, &QLowEnergyService::descriptorWritten, this,
                     [this, uuid](const QLowEnergyDescriptor &d, const QByteArray &) { onDescriptorWritten(uuid, d); });
    QObject::connect(s, &QLowEnergyService::errorOccurred, this,
                     [this, uuid](QLowEnergyService::ServiceError error) { onServiceError(uuid, error); });
    return s;
}

runtime::Completion<std::set<BLEUUID>> PeripheralCore::characteristics(const BLEUUID &uuid)
{
    if (!connectedNow())
        return failed<std::set<BLEUUID>>(BLEError::notConnected());
    auto *s = serviceObject(uuid);
    if (!s)
        return failed<std::set<BLEUUID>>(BLEError::missingService(uuid));
    runtime::Completion<std::set<BLEUUID>> done;
    m_characteristicRequests[uuid].push_back(done);
    // Known details are answered at once and details not yet asked for are requested; if their
    // discovery is already running, the request waits for the stateChanged signal. Skipping value
    // discovery spares a read of each characteristic's value.
    if (s->state() == QLowEnergyService::RemoteServiceDiscovered)
        answerCharacteristics(uuid);
    else if (s->state() == QLowEnergyService::RemoteService)
        s->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    return done;
}

void PeripheralCore::answerCharacteristics(const BLEUUID &uuid)
{
    auto *s = service(uuid);
    auto it = m_characteristicRequests.find(uuid);
    if (!s || it == m_characteristicRequests.end())
        return;
    std::set<BLEUUID> found;
    for (const auto &c : s->characteristics())
        found.insert(fromQt(c.uuid()));
    // Emptied so that a later state change cannot complete the same requests twice.
    auto waiting = std::exchange(it->second, {});
    for (auto &c : waiting)
        c.complete(found);
}

std::optional<QLowEnergyCharacteristic> PeripheralCore::characteristic(const Key &key) const
{
    auto *s = service(key.first);
    // Characteristics are known only once the service's details are discovered, so a read, write
    // or subscribe made before characteristics() has finished fails with missingCharacteristic.
    if (!s || s->state() != QLowEnergyService::RemoteServiceDiscovered)
        return std::nullopt;
    auto c = s->characteristic(toQt(key.second));
    if (!c.isValid())
        return std::nullopt;
    return c;
}

runtime::Completion<PeripheralCore::Bytes> PeripheralCore::read(const Key &key)
{
    if (!connectedNow())
        return failed<Bytes>(BLEError::notConnected());
    const auto c = characteristic(key);
    if (!c)
        return failed<Bytes>(BLEError::missingCharacteristic(key.second));
    runtime::Completion<Bytes> done;
    // Queued before Qt is asked, so that the answering signal finds it.
    m_reads[key].push_back(done);
    service(key.first)->readCharacteristic(*c);
    return done;
}

runtime::Completion<void> PeripheralCore::write(const Key &key, const Bytes &data, bool withResponse)
{
    if (!connectedNow())
        return failed<void>(BLEError::notConnected());
    const auto c = characteristic(key);
    if (!c)
        return failed<void>(BLEError::missingCharacteristic(key.second));
    const QByteArray bytes(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
    runtime::Completion<void> done;
    if (withResponse) {
        m_writes[key].push_back(done);
        service(key.first)->writeCharacteristic(*c, bytes, QLowEnergyService::WriteWithResponse);
    } else {
        service(key.first)->writeCharacteristic(*c, bytes, QLowEnergyService::WriteWithoutResponse);
        // No acknowledgement will come, so this completes as soon as Qt has the data; it does not
        // show that the peripheral received it.
        done.complete();
    }
    return done;
}

runtime::Completion<void> PeripheralCore::subscribe(const Key &key, runtime::Sender<Notification> sink)
{
    if (!connectedNow())
        return failed<void>(BLEError::notConnected());
    const auto c = characteristic(key);
    const auto ccc = c ? c->descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                       : QLowEnergyDescriptor();
    const bool notify = c && (c->properties() & QLowEnergyCharacteristic::Notify);
    const bool indicate = c && (c->properties() & QLowEnergyCharacteristic::Indicate);
    // A stream needs a characteristic that can notify or indicate and a configuration descriptor
    // through which to turn that on.
    if (!c || (!notify && !indicate) || !ccc.isValid())
        return failed<void>(BLEError::missingCharacteristic(key.second));

    const auto token = m_nextToken++;
    // Registered before notifications are turned on, so the first value already finds its sink.
    m_subscribers[key].emplace(token, sink);
    // The sink is stored in this object and keeps the handler, so a strong pointer there would
    // form a cycle and the peripheral would never be destroyed.
    std::weak_ptr<PeripheralCore> weak = shared_from_this();
    // The removal is queued onto this object's thread, because the stream may end elsewhere or
    // while onChanged() is walking the same map.
    sink.onTermination([weak, key, token] {
        if (auto self = weak.lock())
            QMetaObject::invokeMethod(
                self.get(),
                [weak, key, token] {
                    if (auto core = weak.lock()) {
                        auto it = core->m_subscribers.find(key);
                        // The key is gone if the link ended first. Tokens keep counting up across
                        // links, so a late removal cannot hit a newer subscriber.
                        if (it != core->m_subscribers.end())
                            it->second.erase(token);
                    }
                },
                Qt::QueuedConnection);
    });

    runtime::Completion<void> done;
    // Notifications stay on until the controller is discarded, so a further subscriber needs no
    // descriptor write.
    if (m_notifying.contains(key)) {
        done.complete();
        return done;
    }
    m_notifyRequests[key].push_back(done);
    // Only the first subscriber writes the descriptor; others arriving before the answer share its
    // outcome. The value is little-endian, 1 for notifications and 2 for indications, and
    // notifications win when both are offered.
    if (m_enabling.insert(key).second)
        service(key.first)->writeDescriptor(ccc, notify ? QByteArray::fromHex("0100") : QByteArray::fromHex("0200"));
    return done;
}

void PeripheralCore::onDescriptorWritten(const BLEUUID &uuid, const QLowEnergyDescriptor &descriptor)
{
    auto *s = service(uuid);
    if (!s)
        return;
    // The signal gives the descriptor but not its characteristic, so the owner is found by
    // comparing descriptors.
    for (const auto &c : s->characteristics()) {
        if (c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration) != descriptor)
            continue;
        const Key key{uuid, fromQt(c.uuid())};
        m_enabling.erase(key);
        m_notifying.insert(key);
        auto waiting = std::exchange(m_notifyRequests[key], {});
        for (auto &done : waiting)
            done.complete();
        return;
    }
}

void PeripheralCore::onChanged(const BLEUUID &uuid, const QLowEnergyCharacteristic &c, const QByteArray &value)
{
    // Taken first, so that the lookup and the copy do not delay the arrival time.
    const auto at = m_clock.now();
    const auto it = m_subscribers.find({uuid, fromQt(c.uuid())});
    if (it == m_subscribers.end())
        return;
    const Notification element{Bytes(value.begin(), value.end()), at};
    for (auto &[token, sink] : it->second)
        sink.send(element);
}

std::exception_ptr PeripheralCore::platformError(QLowEnergyService::ServiceError error) const
{
    return std::make_exception_ptr(PlatformError(enumName(error), "the peripheral refused the request"));
}

void PeripheralCore::onServiceError(const BLEUUID &uuid, QLowEnergyService::ServiceError error)
{
    // Qt names no characteristic: the oldest pending request of that kind on
    // the service takes the error.
    const auto error_ = platformError(error);
    auto failOldest = [&](auto &map) {
        for (auto &[key, list] : map) {
            if (key.first == uuid && !list.empty()) {
                auto done = list.front();
                list.pop_front();
                done.fail(error_);
                return;
            }
        }
    };
    switch (error) {
    case QLowEnergyService::CharacteristicReadError:
        failOldest(m_reads);
        break;
    case QLowEnergyService::CharacteristicWriteError:
        failOldest(m_writes);
        break;
    case QLowEnergyService::DescriptorWriteError:
        for (auto &[key, list] : m_notifyRequests) {
            if (key.first == uuid && !list.empty()) {
                // Clearing the mark lets the next subscribe() write the descriptor again; the
                // callers that shared this write fail together.
                m_enabling.erase(key);
                auto waiting = std::exchange(list, {});
                failEach(waiting, error_);
                break;
            }
        }
        break;
    // Any other error is taken as a failed discovery of the service's details, so those waiting
    // for its characteristics are failed.
    default: {
        auto it = m_characteristicRequests.find(uuid);
        if (it != m_characteristicRequests.end()) {
            auto waiting = std::exchange(it->second, {});
            failEach(waiting, error_);
        }
        break;
    }
    }
}

runtime::Completion<std::int64_t> PeripheralCore::readRSSI()
{
    if (!connectedNow())
        return failed<std::int64_t>(BLEError::notConnected());
    // Qt cannot read a connected peripheral's signal strength; a recent
    // advertisement is the best stand-in.
    const auto rssi = m_central ? m_central->recentRssi(m_id) : std::nullopt;
    if (!rssi)
        return failed<std::int64_t>(
            PlatformError("UnsupportedRssi", "no advertisement of the peripheral heard in the last 10 s"));
    runtime::Completion<std::int64_t> done;
    done.complete(*rssi);
    return done;
}

void PeripheralCore::watchDisconnect(runtime::Sender<std::exception_ptr> sink)
{
    const auto token = m_nextToken++;
    // A disconnection asked before the stream was taken is not its own.
    (m_closing ? m_laterWatchers : m_dropWatchers).emplace(token, sink);
    std::weak_ptr<PeripheralCore> weak = shared_from_this();
    sink.onTermination([weak, token] {
        if (auto self = weak.lock())
            QMetaObject::invokeMethod(
                self.get(),
                [weak, token] {
                    if (auto core = weak.lock()) {
                        // The watcher may have moved from the later set to the current one when a
                        // close ended, so both are searched.
                        core->m_dropWatchers.erase(token);
                        core->m_laterWatchers.erase(token);
                    }
                },
                Qt::QueuedConnection);
    });
}

} // namespace taldo::ble
