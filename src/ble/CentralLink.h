#pragma once

#include "ble/Advertisement.h"
#include "ble/CentralState.h"
#include "ble/DiscoveredPeripheral.h"
#include "ble/PeripheralLink.h"
#include "ble/RadioAdapter.h"
#include "ble/ScanFilter.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"

#include <memory>
#include <vector>

namespace taldo::ble {

// The radio in the central role: power state, scans, advertisements and one
// PeripheralLink per peripheral identifier. Held by std::shared_ptr; every
// member may be called from any thread and none throws. Streams end when
// their consumer drops them; a slow consumer of a scan or advertisement
// stream may lose the oldest elements (the radio keeps the newest 256).
class CentralLink {
public:
    virtual ~CentralLink() = default;

    // A new stream per call: the current state first, then every change. The
    // central never ends it.
    virtual runtime::Channel<CentralState> state() = 0;
    // One result per advertisement heard (repeats included) from peripherals
    // that have advertised one of `services` (any peripheral for an empty
    // list). Ended by stopScan().
    virtual runtime::Channel<DiscoveredPeripheral> scan(std::vector<core::blecodec::BLEUUID> services) = 0;
    // Ends every scan() stream; advertisement streams go on.
    virtual void stopScan() = 0;
    // Every advertisement that matches the filter, until the consumer leaves.
    virtual runtime::Channel<Advertisement> advertisements(ScanFilter filter) = 0;
    // The link of a peripheral the central can reach by that identifier
    // (heard in a scan, or known to the platform), the same object every
    // time; null otherwise, in particular while the radio is off and no link
    // was made before. Called off the radio's thread, it blocks until that
    // thread answers.
    virtual std::shared_ptr<PeripheralLink> peripheral(const core::Uuid &id) = 0;
    // The links peripheral() would give, in the order asked, the others left out.
    virtual std::vector<std::shared_ptr<PeripheralLink>> retrieve(const std::vector<core::Uuid> &ids) = 0;
    // The adapters the platform offers, in its order, the one in use marked;
    // empty where there is no such choice (a simulated radio). Called off the
    // radio's thread, it blocks until that thread answers.
    virtual std::vector<RadioAdapter> adapters() { return {}; }
};

} // namespace taldo::ble
