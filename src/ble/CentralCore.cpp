/*
 * Settles on one Bluetooth adapter, keeps discovery going while something needs it, and hands out
 * links. Adapter changes reported by BluezWatch lead to review, which reads the adapters afresh
 * and passes the outcome to setState. That tells the watchers, then either starts discovery and
 * wakes the links, or drops the agent and tells the links that the radio is lost. Sightings go
 * from the agent through onDevice into the discovery table, which link consults before it makes a
 * new link. Discovery needs a consumer in the table or a sought device, and the state poweredOn.
 */
#include "ble/CentralCore.h"

#include "ble/BluezObjects.h"
#include "ble/BluezWatch.h"
#include "ble/QtBluetoothPeripheral.h"
#include "runtime/LogCategories.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace taldo::ble {

using core::blecodec::BLEUUID;

namespace {

// QObjects of the devices thread are deleted there, whichever thread lets go.
template <typename T>
std::shared_ptr<T> homeOwned(T *object)
{
    return std::shared_ptr<T>(object, [](T *o) { o->deleteLater(); });
}

} // namespace

CentralCore::CentralCore(const runtime::Clock &clock) : m_clock(clock) {}

CentralCore::~CentralCore()
{
    // After an explicit shutDown this second run finds both maps empty and does nothing.
    shutDown();
}

void CentralCore::shutDown()
{
    // The map is emptied before any sink is finished, so an erase that a sink's termination queues
    // finds no key and changes nothing.
    auto watchers = std::exchange(m_stateWatchers, {});
    for (auto &[key, sink] : watchers)
        sink.finish();
    m_links.clear();
}

void CentralCore::start()
{
    m_started = true;
    m_watch = new BluezWatch(this);
    QObject::connect(m_watch, &BluezWatch::adapterAdded, this, [this] { review(); });
    QObject::connect(m_watch, &BluezWatch::adapterRemoved, this, [this] { review(); });
    QObject::connect(m_watch, &BluezWatch::adapterPowerChanged, this, [this] { review(); });
    QObject::connect(m_watch, &BluezWatch::daemonFound, this, [this] { review(); });
    QObject::connect(m_watch, &BluezWatch::daemonLost, this, [this] {
        // Its adapters and connections went with it, whatever Qt still says.
        m_adapters.clear();
        m_seeking.clear();
        m_adapter = 0;
        m_adapterPath.clear();
        // setState also drops the agent and tells every link, so leaveAdapter is not needed here.
        setState(CentralState::unsupported);
    });
    review();
}

void CentralCore::review()
{
    m_adapters = BluezObjects::adapters();
    // The result points into m_adapters and holds only until that vector is assigned again.
    const auto find = [this](auto matches) -> const BluezObjects::Adapter * {
        const auto it = std::find_if(m_adapters.begin(), m_adapters.end(), matches);
        return it == m_adapters.end() ? nullptr : &*it;
    };
    const BluezObjects::Adapter *current =
        m_adapterPath.empty() ? nullptr : find([this](const auto &a) { return a.path == m_adapterPath; });
    // A powered adapter in use is kept even when another powered one stands earlier in the list,
    // so links are not dropped without need.
    if (current && current->powered) {
        if (m_state != CentralState::poweredOn)
            setState(CentralState::poweredOn);
        return;
    }
    const BluezObjects::Adapter *powered = find([](const auto &a) { return a.powered; });
    // The adapter is left when it is gone, or when it is off while another is on. With A in use
    // and off and B on, A is left as poweredOff and B is picked below; with B off as well, A stays
    // in use.
    if (!m_adapterPath.empty() && (!current || powered)) {
        leaveAdapter(current ? CentralState::poweredOff : CentralState::unsupported);
        current = nullptr;
    }
    if (current) {
        // Off, and no other is on: its power comes back, or another's does.
        if (m_state != CentralState::poweredOff)
            setState(CentralState::poweredOff);
        return;
    }
    // The first powered adapter wins, then the first listed one even though it is off, so that its
    // power state can be reported.
    const BluezObjects::Adapter *next = powered ? powered : m_adapters.empty() ? nullptr : &m_adapters.front();
    if (!next) {
        if (m_state != CentralState::unsupported)
            setState(CentralState::unsupported);
        return;
    }
    // Address and path are set before setState, because beginScan binds a new agent to m_adapter.
    m_adapter = next->address;
    m_adapterPath = next->path;
    qCInfo(runtime::lcDevices).noquote() << "adapter in use" << QString::fromStdString(m_adapterPath)
                                         << QBluetoothAddress(m_adapter).toString();
    // Said even when it equals the last state: the scan starts again on this
    // adapter and waiting connects go out through it.
    setState(next->powered ? CentralState::poweredOn : CentralState::poweredOff);
}

// m_state is not changed here: the leaveAdapter call in review is followed by a setState for the
// next adapter or for none, and the test below relies on the old value.
void CentralCore::leaveAdapter(CentralState reason)
{
    // The next adapter may know them; those it does not are sought again.
    m_seeking.clear();
    dropAgent();
    m_adapter = 0;
    m_adapterPath.clear();
    // Links had already ended when the radio went off; otherwise they end now,
    // each a drop its owner reconnects from.
    if (m_state != CentralState::poweredOn)
        return;
    // A move from one powered adapter to another goes through setState with poweredOn, which only
    // calls radioOn, so the loss has to be told here. If the next adapter is off or there is none,
    // setState tells the links once more.
    for (auto &[id, link] : m_links)
        link->core().radioLost(reason);
}

std::vector<RadioAdapter> CentralCore::adapters() const
{
    std::vector<RadioAdapter> out;
    for (const auto &adapter : m_adapters)
        out.push_back({adapter.path, QBluetoothAddress(adapter.address).toString().toStdString(), adapter.powered,
                       adapter.path == m_adapterPath});
    return out;
}

void CentralCore::dropAgent()
{
    // BlueZ ends every discovery when the radio goes off while Qt's agent
    // still counts itself active; a new agent starts clean on the adapter of
    // the moment.
    auto *agent = std::exchange(m_agent, nullptr);
    if (!agent)
        return;
    // Disconnecting comes before stop, since a late error signal would reach the handler in
    // beginScan, which reads m_agent, and that is already null here.
    QObject::disconnect(agent, nullptr, this, nullptr);
    if (agent->isActive())
        agent->stop();
    agent->deleteLater();
}

void CentralCore::setState(CentralState state)
{
    if (state != m_state)
        qCInfo(runtime::lcDevices).noquote()
            << "radio" << QString::fromStdString(std::string(core::toString(state)))
            << (m_adapter ? QBluetoothAddress(m_adapter).toString() : QStringLiteral("(no adapter)"));
    // Stored before anything else happens, because beginScan refuses to run unless m_state is
    // already poweredOn. Watchers hear each call, repeats of the same state included, and they
    // hear it before the links do.
    m_state = state;
    for (auto &[key, sink] : m_stateWatchers)
        sink.send(state);
    if (state == CentralState::poweredOn) {
        beginScan();
        for (auto &[id, link] : m_links)
            link->core().radioOn();
        return;
    }
    dropAgent();
    for (auto &[id, link] : m_links)
        link->core().radioLost(state);
}

void CentralCore::watchState(runtime::Sender<CentralState> sink)
{
    const auto key = m_nextWatcher++;
    // The current state goes out before the sink is registered; both happen on the home thread, so
    // no change can fall between them or arrive first.
    sink.send(m_state);
    m_stateWatchers.emplace(key, sink);
    QPointer<CentralCore> self = this;
    // The erase is queued, so it runs from the event loop and not inside setState's loop over the
    // same map.
    sink.onTermination([self, key] {
        QMetaObject::invokeMethod(
            self.data(), [self, key] { if (self) self->m_stateWatchers.erase(key); }, Qt::QueuedConnection);
    });
}

void CentralCore::addScan(std::vector<BLEUUID> services, runtime::Sender<DiscoveredPeripheral> sink)
{
    // An empty list leaves the filter's services at their default instead of setting an empty set,
    // which keeps "any peripheral" apart from "one of none".
    ScanFilter filter;
    if (!services.empty())
        filter.services = std::set<BLEUUID>(services.begin(), services.end());
    const auto key = m_table.addScan(std::move(filter), sink);
    QPointer<CentralCore> self = this;
    sink.onTermination([self, key] {
        QMetaObject::invokeMethod(self.data(), [self, key] { if (self) self->unsubscribe(key); }, Qt::QueuedConnection);
    });
    beginScan();
}

void CentralCore::addListener(ScanFilter filter, runtime::Sender<Advertisement> sink)
{
    const auto key = m_table.addListener(std::move(filter), sink);
    QPointer<CentralCore> self = this;
    sink.onTermination([self, key] {
        QMetaObject::invokeMethod(self.data(), [self, key] { if (self) self->unsubscribe(key); }, Qt::QueuedConnection);
    });
    beginScan();
}

void CentralCore::unsubscribe(DiscoveryTable::Key key)
{
    m_table.remove(key);
    endScanWhenIdle();
}

void CentralCore::stopScan()
{
    m_table.finishScans();
    // Advertisement listeners and sought devices still count, so discovery may go on after the
    // scans have ended.
    endScanWhenIdle();
}

void CentralCore::seek(const core::Uuid &id)
{
    // Only the first request for an identifier is logged; asking again merely makes sure that
    // discovery runs.
    if (m_seeking.insert(id).second)
        qCInfo(runtime::lcDevices).noquote() << "discovering for a device unknown to"
                                             << QString::fromStdString(m_adapterPath);
    beginScan();
}

void CentralCore::sought(const core::Uuid &id)
{
    if (m_seeking.erase(id))
        endScanWhenIdle();
}

void CentralCore::endScanWhenIdle()
{
    // The agent is stopped but kept, and beginScan starts the same one again as long as the
    // adapter has not changed.
    if (!m_table.hasConsumers() && m_seeking.empty() && m_agent && m_agent->isActive())
        m_agent->stop();
}

void CentralCore::beginScan()
{
    // Callers need not check anything first: without a need or without power this does nothing,
    // and an active agent is left alone. A need that arises while the radio is off is served when
    // setState reports poweredOn.
    if ((!m_table.hasConsumers() && m_seeking.empty()) || m_state != CentralState::poweredOn)
        return;
    if (!m_agent) {
        // The agent is tied to this adapter for its whole life, which is why a change of adapter
        // goes through dropAgent.
        m_agent = new QBluetoothDeviceDiscoveryAgent(QBluetoothAddress(m_adapter), this);
        // Qt would otherwise end an LE discovery after 40 s.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                         [this](const QBluetoothDeviceInfo &info) { onDevice(info); });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                         [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { onDevice(info); });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                         [this](QBluetoothDeviceDiscoveryAgent::Error) {
                             qCWarning(runtime::lcDevices) << "discovery failed:" << m_agent->errorString();
                         });
    }
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

// Looks in the cache first and reads BlueZ's whole device list only on a miss, storing every
// device found. An address BlueZ does not list is not remembered as missing, so its next sighting
// reads the list again.
std::optional<BluezIdentity> CentralCore::identityOf(std::uint64_t address)
{
    if (auto it = m_identities.find(address); it != m_identities.end())
        return it->second;
    for (const auto &device : BluezObjects::devices())
        m_identities[device.identity.address] = device.identity;
    if (auto it = m_identities.find(address); it != m_identities.end())
        return it->second;
    return std::nullopt;
}

void CentralCore::onDevice(const QBluetoothDeviceInfo &info)
{
    const auto identity = identityOf(info.address().toUInt64());
    // Without an identity there is no identifier to file the sighting under, so it is dropped.
    if (!identity)
        return;
    DiscoveryTable::Sighting sighting;
    sighting.id = identity->uuid();
    // An empty name leaves both fields unset, so it does not overwrite the name a link already
    // has.
    if (!info.name().isEmpty()) {
        sighting.name = info.name().toStdString();
        sighting.localName = sighting.name;
    }
    // BlueZ reports no RSSI as 0.
    sighting.rssi = info.rssi() == 0 ? DiscoveryTable::kNoRssi : info.rssi();
    for (const auto &uuid : info.serviceUuids())
        sighting.services.emplace_back(uuid.toString(QUuid::WithoutBraces).toStdString());
    if (auto it = m_links.find(sighting.id); it != m_links.end() && sighting.localName)
        it->second->core().advertisedName = sighting.localName;

    const auto isLinked = [this](const core::Uuid &id) { return m_links.contains(id); };
    const auto companies = info.manufacturerIds();
    if (companies.isEmpty()) {
        m_table.heard(sighting, m_clock.now(), isLinked);
        return;
    }
    // One advertisement per company: each carries its own identifier first.
    for (const auto company : companies) {
        const auto data = info.manufacturerData(company);
        // The company number goes in low byte first: 0x1234 with data AA BB becomes 34 12 AA BB. A
        // device that names two companies is therefore heard twice, with the same name, signal
        // strength and services.
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(company & 0xff),
                                        static_cast<std::uint8_t>(company >> 8)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        sighting.manufacturerData = std::move(bytes);
        m_table.heard(sighting, m_clock.now(), isLinked);
    }
}

std::shared_ptr<QtBluetoothPeripheral> CentralCore::link(const core::Uuid &id)
{
    // An existing link is returned even while the radio is off; the checks below apply only to
    // making a new one.
    if (auto it = m_links.find(id); it != m_links.end())
        return it->second;
    if (!m_started || m_state != CentralState::poweredOn)
        return nullptr;
    const auto identity = BluezIdentity::fromUuid(id);
    if (!identity)
        return nullptr;
    std::optional<std::string> platformName = m_table.platformName(id);
    // A device the table has not heard of may still be known to BlueZ, so its list is read; each
    // entry also refreshes the identity cache.
    if (!m_table.knows(id)) {
        bool known = false;
        for (const auto &device : BluezObjects::devices()) {
            m_identities[device.identity.address] = device.identity;
            if (device.identity == *identity) {
                known = true;
                platformName = device.name;
            }
        }
        if (!known)
            return nullptr;
    }
    const auto advertised = m_table.advertisedName(id);
    // The platform's name comes first, then the advertised one, then a fixed word, so a link is
    // never made without a name argument.
    const auto name = platformName ? *platformName : advertised ? *advertised : std::string("Sensor");
    auto core = homeOwned(new PeripheralCore(id, *identity, name, m_clock, this));
    core->advertisedName = advertised;
    auto link = std::make_shared<QtBluetoothPeripheral>(id, name, std::move(core));
    // Entries leave this map only in shutDown, so later calls for the same identifier get the same
    // object.
    m_links.emplace(id, link);
    return link;
}

std::optional<std::int64_t> CentralCore::recentRssi(const core::Uuid &id) const
{
    return m_table.recentRssi(id, m_clock.now());
}

} // namespace taldo::ble
