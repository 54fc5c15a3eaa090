#pragma once

#include "ble/Advertisement.h"
#include "ble/BluezIdentity.h"
#include "ble/CentralState.h"
#include "ble/DiscoveredPeripheral.h"
#include "ble/BluezObjects.h"
#include "ble/DiscoveryTable.h"
#include "ble/RadioAdapter.h"
#include "ble/ScanFilter.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"

#include <QBluetoothDeviceInfo>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QBluetoothDeviceDiscoveryAgent;

namespace taldo::ble {

class BluezWatch;
class QtBluetoothPeripheral;

// All state of the radio in the central role, over QtBluetooth (BlueZ).
// Home: the devices thread; every member but the constructor runs there.
// It follows every adapter's presence and power and bluetoothd itself, runs
// one LE discovery for every scan and advertisement stream while the radio is
// on, keeps the discovery table and hands out one link per peripheral, kept
// for its whole life.
//
// One adapter is in use, and the state is that adapter's: the first powered
// one in BlueZ's order, or, with none powered, the first listed until one
// comes on. When the one in use goes off, is blocked or goes away while
// another is on, every link ends as a drop and the central moves to the other
// one; a device is the same there (same address and address type), so the
// links stay and reconnect through it. No adapter (none plugged in, or no
// bluetoothd) reads as `unsupported`.
class CentralCore final : public QObject {
public:
    explicit CentralCore(const runtime::Clock &clock);
    ~CentralCore() override;

    // Creates the Qt objects; queued by the facade right after it moved the
    // core to its home.
    void start();
    // Lets go of the links and ends the state streams, ahead of the core's
    // deletion on its thread.
    void shutDown();

    CentralState state() const { return m_state; }
    void watchState(runtime::Sender<CentralState> sink);
    void addScan(std::vector<core::blecodec::BLEUUID> services, runtime::Sender<DiscoveredPeripheral> sink);
    void addListener(ScanFilter filter, runtime::Sender<Advertisement> sink);
    void stopScan();
    std::shared_ptr<QtBluetoothPeripheral> link(const core::Uuid &id);
    std::optional<std::int64_t> recentRssi(const core::Uuid &id) const;
    // The adapter in use (null when there is none): links bind their
    // controllers to it.
    std::uint64_t adapterAddress() const { return m_adapter; }
    // Every adapter offered when last looked, the one in use marked.
    std::vector<RadioAdapter> adapters() const;
    // A link's device is unknown to the adapter in use (met only through
    // another one): BlueZ meets it there only by discovering, so a discovery
    // runs until the link connects or stops trying.
    void seek(const core::Uuid &id);
    void sought(const core::Uuid &id);

private:
    // Looks at the adapters again and settles on the one to use.
    void review();
    // The adapter in use is left: its discovery ends, and links that were up
    // through it end as drops.
    void leaveAdapter(CentralState reason);
    void dropAgent();
    void setState(CentralState state);
    void beginScan();
    void endScanWhenIdle();
    void unsubscribe(DiscoveryTable::Key key);
    void onDevice(const QBluetoothDeviceInfo &info);
    std::optional<BluezIdentity> identityOf(std::uint64_t address);

    const runtime::Clock &m_clock;
    BluezWatch *m_watch = nullptr;
    std::vector<BluezObjects::Adapter> m_adapters;
    std::uint64_t m_adapter = 0;
    std::string m_adapterPath;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    CentralState m_state = CentralState::unknown;
    bool m_started = false;
    std::map<std::uint64_t, runtime::Sender<CentralState>> m_stateWatchers;
    std::uint64_t m_nextWatcher = 0;
    DiscoveryTable m_table;
    std::map<std::uint64_t, BluezIdentity> m_identities; // by address
    std::map<core::Uuid, std::shared_ptr<QtBluetoothPeripheral>> m_links;
    std::set<core::Uuid> m_seeking;
};

} // namespace taldo::ble
