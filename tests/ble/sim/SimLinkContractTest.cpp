// The link contract over the simulated central and peripherals.

#include "ble/LinkContract.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedPeripheral.h"
#include "runtime/ManualClock.h"

#include <chrono>
#include <map>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using contract::Bytes;
using core::blecodec::BLEUUID;

// A peripheral that keeps what is written to it.
class RecordingPeripheral final : public SimulatedPeripheral
{
public:
    using SimulatedPeripheral::SimulatedPeripheral;

    // A characteristic that was never written gives an empty list, not an error. The list is a
    // copy made while the lock is held, so later writes don't change what the caller got.
    std::vector<Bytes> writes(const BLEUUID &service, const BLEUUID &characteristic) const
    {
        auto lock = hold();
        const auto it = m_writes.find({service, characteristic});
        return it == m_writes.end() ? std::vector<Bytes>{} : it->second;
    }

protected:
    // Only appends, so the list under a key keeps the order of the writes, repeats included.
    void handleWrite(const BLEUUID &service, const BLEUUID &characteristic, const Bytes &data) override
    {
        auto lock = hold();
        m_writes[{service, characteristic}].push_back(data);
    }

private:
    // Keyed by service and characteristic together: the same characteristic under two services has
    // two separate lists.
    std::map<std::pair<BLEUUID, BLEUUID>, std::vector<Bytes>> m_writes;
};

// Held reads wait out a read delay longer than any test; releasing them
// moves virtual time past it.
constexpr auto kHeld = std::chrono::hours(24);

class SimulatedHarness final : public contract::LinkHarness
{
public:
    // The central goes first, then the harness's own references to the peripherals. What that
    // leaves queued must run here in the body, while m_clock still exists.
    ~SimulatedHarness() override
    {
        m_central.reset();
        m_peripherals.clear();
        runtime::runPending();
    }

    std::shared_ptr<CentralLink> central() override { return m_central; }

    core::Uuid addPeripheral(const contract::PeripheralSpec &spec) override
    {
        auto peripheral = std::make_shared<RecordingPeripheral>(m_clock, core::Uuid::random(), spec.name);
        for (const auto &service : spec.services)
            for (const auto &c : service.characteristics) {
                // A characteristic marked both notify and indicate is set up as notify.
                const auto push = c.notify     ? SimulatedPeripheral::Push::notify
                                  : c.indicate ? SimulatedPeripheral::Push::indicate
                                               : SimulatedPeripheral::Push::none;
                // An empty value in the spec becomes nullopt: the characteristic exists but holds
                // no value, which differs from holding zero bytes.
                peripheral->setValue(c.value.empty() ? std::nullopt : std::optional(c.value), service.uuid,
                                     c.uuid, push);
            }
        m_peripherals[peripheral->id()] = peripheral;
        m_central->add(peripheral);
        return peripheral->id();
    }
    void advertise(const core::Uuid &id) override
    {
        // An advertisement replaces the peripheral's stored manufacturer data, and nullopt would
        // clear it, so its present data is passed back in.
        m_central->advertise(id, m_peripherals.at(id)->manufacturerData());
    }
    void notify(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic,
                const Bytes &value) override
    {
        m_peripherals.at(id)->emitRaw(service, characteristic, value);
    }
    // The explicit 0s matters: a drop given no delay keeps the peripheral away for good.
    void drop(const core::Uuid &id) override { m_central->drop(id, 0s); }
    void setRadio(bool on) override { m_central->setPoweredOn(on); }
    // The delay is set on the whole peripheral, so reads of its other characteristics are held
    // too.
    void holdReads(const core::Uuid &id, const BLEUUID &, const BLEUUID &) override
    {
        m_peripherals.at(id)->setReadDelay(kHeld);
    }
    void releaseReads(const core::Uuid &id, const BLEUUID &, const BLEUUID &) override
    {
        // The delay is cleared first so that later reads don't wait. Reads already held keep their
        // 24 hours, and advancing by that much reaches even one begun just now.
        m_peripherals.at(id)->setReadDelay(0s);
        m_clock.advance(kHeld);
    }
    std::vector<Bytes> writes(const core::Uuid &id, const BLEUUID &service,
                              const BLEUUID &characteristic) override
    {
        return m_peripherals.at(id)->writes(service, characteristic);
    }

private:
    // Declared before the central, which takes it when built, and so destroyed after it.
    runtime::ManualClock m_clock;
    std::shared_ptr<SimulatedCentral> m_central = std::make_shared<SimulatedCentral>(m_clock);
    std::map<core::Uuid, std::shared_ptr<RecordingPeripheral>> m_peripherals;
};

} // namespace

namespace contract {
INSTANTIATE_TEST_SUITE_P(Simulated, LinkContract, ::testing::Values(HarnessFactory([] {
                             return std::make_unique<SimulatedHarness>();
                         })));
} // namespace contract

} // namespace taldo::ble
