#include "ble/CentralCore.h"

#include "ble/BluezObjects.h"
#include "ble/BluezWatch.h"
#include "ble/QtBluetoothPeripheral.h"
#include "runtime/LogCategories.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLoggingCategory>
#include <QMetaObject>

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
    shutDown();
}

void CentralCore::shutDown()
{
    auto watchers = std::exchange(m_stateWatchers, {});
    for (auto &[key, sink] : watchers)
        sink.finish();
    m_links.clear();
}

void CentralCore::start()
{
    m_started = true;
    m_watch = new BluezWatch(this);
    QObject::connect(m_watch, &BluezWatch::adapterAdded, this, [this] { followAdapter(); });
    QObject::connect(m_watch, &BluezWatch::adapterRemoved, this,
                     [this](const QString &path) { adapterRemoved(path.toStdString()); });
    QObject::connect(m_watch, &BluezWatch::daemonFound, this, [this] { followAdapter(); });
    QObject::connect(m_watch, &BluezWatch::daemonLost, this, [this] {
        // Its adapters and connections went with it, whatever Qt still says.
        dropAdapter();
        setState(CentralState::unsupported);
    });
    followAdapter();
}

namespace {

CentralState powerOf(QBluetoothLocalDevice::HostMode mode)
{
    return mode == QBluetoothLocalDevice::HostPoweredOff ? CentralState::poweredOff : CentralState::poweredOn;
}

} // namespace

void CentralCore::followAdapter()
{
    if (m_local)
        return; // its own signals tell its power; its removal is watched
    const auto adapters = BluezObjects::adapters();
    auto *local =
        adapters.empty() ? nullptr : new QBluetoothLocalDevice(QBluetoothAddress(adapters.front().address), this);
    if (!local || !local->isValid()) {
        delete local;
        if (m_state != CentralState::unsupported)
            setState(CentralState::unsupported);
        return;
    }
    const auto &adapter = adapters.front();
    m_local = local;
    m_adapter = adapter.address;
    m_adapterPath = adapter.path;
    QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
                     [this](QBluetoothLocalDevice::HostMode mode) { setState(powerOf(mode)); });
    setState(powerOf(m_local->hostMode()));
}

void CentralCore::adapterRemoved(const std::string &path)
{
    if (!m_local || path != m_adapterPath)
        return;
    // Qt's local device goes invalid without a word, and every connection
    // went with the adapter.
    dropAdapter();
    setState(CentralState::unsupported);
    followAdapter();
}

void CentralCore::dropAdapter()
{
    dropAgent();
    m_adapter = 0;
    m_adapterPath.clear();
    if (auto *local = std::exchange(m_local, nullptr)) {
        QObject::disconnect(local, nullptr, this, nullptr);
        local->deleteLater();
    }
}

void CentralCore::dropAgent()
{
    // BlueZ ends every discovery when the radio goes off while Qt's agent
    // still counts itself active; a new agent starts clean on the adapter of
    // the moment.
    auto *agent = std::exchange(m_agent, nullptr);
    if (!agent)
        return;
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
    sink.send(m_state);
    m_stateWatchers.emplace(key, sink);
    QPointer<CentralCore> self = this;
    sink.onTermination([self, key] {
        QMetaObject::invokeMethod(
            self.data(), [self, key] { if (self) self->m_stateWatchers.erase(key); }, Qt::QueuedConnection);
    });
}

void CentralCore::addScan(std::vector<BLEUUID> services, runtime::Sender<DiscoveredPeripheral> sink)
{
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
    endScanWhenIdle();
}

void CentralCore::endScanWhenIdle()
{
    if (!m_table.hasConsumers() && m_agent && m_agent->isActive())
        m_agent->stop();
}

void CentralCore::beginScan()
{
    if (!m_table.hasConsumers() || m_state != CentralState::poweredOn)
        return;
    if (!m_agent) {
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
    if (!identity)
        return;
    DiscoveryTable::Sighting sighting;
    sighting.id = identity->uuid();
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
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(company & 0xff),
                                        static_cast<std::uint8_t>(company >> 8)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        sighting.manufacturerData = std::move(bytes);
        m_table.heard(sighting, m_clock.now(), isLinked);
    }
}

std::shared_ptr<QtBluetoothPeripheral> CentralCore::link(const core::Uuid &id)
{
    if (auto it = m_links.find(id); it != m_links.end())
        return it->second;
    if (!m_started || m_state != CentralState::poweredOn)
        return nullptr;
    const auto identity = BluezIdentity::fromUuid(id);
    if (!identity)
        return nullptr;
    std::optional<std::string> platformName = m_table.platformName(id);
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
    const auto name = platformName ? *platformName : advertised ? *advertised : std::string("Sensor");
    auto core = homeOwned(new PeripheralCore(id, *identity, name, m_clock, this));
    core->advertisedName = advertised;
    auto link = std::make_shared<QtBluetoothPeripheral>(id, name, std::move(core));
    m_links.emplace(id, link);
    return link;
}

std::optional<std::int64_t> CentralCore::recentRssi(const core::Uuid &id) const
{
    return m_table.recentRssi(id, m_clock.now());
}

} // namespace taldo::ble
