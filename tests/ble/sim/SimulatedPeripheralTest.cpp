/*
 * Checks how a simulated Bluetooth peripheral behaves while it connects, is discovered, answers
 * requests and loses its link. The tests drive a small subclass that counts hook calls, on a
 * fixture clock that they advance by hand, so delays pass without real waiting. Requests are
 * tasks: syncWait runs one to its result or error, while runPending runs what can proceed, so that
 * a test can show a task is still waiting. Reads, writes and subscriptions need a connection and
 * the discovery of their service and characteristic. A loss undoes both, which is why attach is
 * called again after one.
 */
#include "ble/sim/SimulatedPeripheral.h"

#include "SimFixture.h"
#include "runtime/Timeout.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using simtest::bleErrorIn;
using simtest::bleErrorOf;
using simtest::Bytes;
using simtest::drain;
using Push = SimulatedPeripheral::Push;

// A heart-rate strap with battery that counts its hooks and can refuse subscriptions.
class Strap final : public SimulatedPeripheral
{
public:
    explicit Strap(runtime::Clock &clock)
        : SimulatedPeripheral(clock, core::Uuid::random(), "Strap", "Acme", "S1")
    {
        // The three entries cover different cases: a characteristic that pushes but has no value
        // to read, one that has a value but cannot push, and a battery level that does both.
        setValue(std::nullopt, BLEService::heartRate(), BLECharacteristic::heartRateMeasurement(),
                 Push::notify);
        setValue(Bytes{0x01}, BLEService::heartRate(), BLEUUID("2a38"));
        setBattery(87);
    }

    // Counts calls of the hook, not lost connections: didDisconnect also runs when disconnect is
    // called on a link that is already down.
    int disconnects = 0;
    int reads = 0;
    bool refuseNotify = false;

protected:
    void didDisconnect() override { ++disconnects; }
    void didRead(const BLEUUID &, const BLEUUID &) override { ++reads; }
    // Throwing here makes notifications fail with the same error. The hook is reached after the
    // check that the characteristic can push at all.
    void checkNotify(const BLEUUID &, const BLEUUID &) override
    {
        if (refuseNotify)
            throw BLEError::unreachable();
    }
};

struct SimulatedPeripheralTest : simtest::SimFixture
{
    std::shared_ptr<Strap> strap = std::make_shared<Strap>(clock);
    const BLEUUID &heart = BLEService::heartRate();
    const BLEUUID &hrm = BLECharacteristic::heartRateMeasurement();
    const BLEUUID &battery = BLEService::battery();
    const BLEUUID &level = BLECharacteristic::batteryLevel();

    Bytes readNow(const BLEUUID &service, const BLEUUID &characteristic)
    {
        return runtime::syncWait(strap->read(service, characteristic, {}));
    }
};

TEST_F(SimulatedPeripheralTest, ConnectWaitsForReachAndRadio)
{
    runtime::syncWait(strap->connect({}));
    runtime::syncWait(strap->connect({})); // already connected: at once
    EXPECT_TRUE(strap->isConnected());
    runtime::syncWait(strap->disconnect({}));

    strap->setReachable(false);
    auto connect = strap->connect({});
    // Without this the task could be unready merely because nothing had run yet. After it, an
    // unready task means that the connect is really waiting for reach.
    runtime::runPending();
    EXPECT_FALSE(connect.isReady());
    strap->setRadio(false);
    // The radio going off fails the waiting connect; the next one waits for both.
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(std::move(connect)); }),
              BLEError::unavailable(CentralState::poweredOff));
    auto again = strap->connect({});
    strap->setReachable(true);
    runtime::runPending();
    EXPECT_FALSE(again.isReady());
    strap->setRadio(true);
    runtime::syncWait(std::move(again));
    EXPECT_TRUE(strap->isConnected());
}

TEST_F(SimulatedPeripheralTest, DisconnectFailsAWaitingConnectWithoutText)
{
    strap->setReachable(false);
    auto connect = strap->connect({});
    // Disconnecting gives up a connect that is still waiting, and the hook runs although no link
    // was up.
    runtime::syncWait(strap->disconnect({}));
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(std::move(connect)); }), BLEError::disconnected());
    EXPECT_EQ(strap->disconnects, 1);
}

TEST_F(SimulatedPeripheralTest, DropEndsStreamsReportsItsCauseAndLeavesConnectsWaiting)
{
    attach(*strap);
    auto stream = subscribe(*strap, heart, hrm);
    auto first = strap->disconnected();
    auto second = strap->disconnected();
    strap->simulateDrop();
    EXPECT_EQ(strap->disconnects, 1);
    EXPECT_TRUE(drain(stream).ended);
    for (auto *watcher : {&first, &second}) {
        const auto drained = drain(*watcher);
        ASSERT_EQ(drained.items.size(), 1u);
        EXPECT_EQ(bleErrorIn(drained.items[0]), BLEError::disconnected("simulated drop"));
        EXPECT_TRUE(drained.ended);
    }

    // A drop also leaves the strap out of reach, so this connect has to wait. The second drop
    // finds no link to cut and, unlike disconnect, does not fail the waiting task;
    // setReachable(true) then lets it finish.
    auto connect = strap->connect({});
    strap->simulateDrop();
    runtime::runPending();
    EXPECT_FALSE(connect.isReady());
    strap->setReachable(true);
    runtime::syncWait(std::move(connect));
    EXPECT_TRUE(strap->isConnected());
}

TEST_F(SimulatedPeripheralTest, DisconnectingALinkAlreadyDownLeavesWatchersOpen)
{
    auto watcher = strap->disconnected();
    // The hook runs, but no connection was lost, so there is nothing to report: the watcher gets
    // no item and has to stay open.
    runtime::syncWait(strap->disconnect({}));
    EXPECT_EQ(strap->disconnects, 1);
    EXPECT_TRUE(drain(watcher).items.empty());
    EXPECT_FALSE(drain(watcher).ended);
    // It reports the next loss of a connected link.
    attach(*strap);
    runtime::syncWait(strap->disconnect({}));
    const auto drained = drain(watcher);
    // A requested disconnect reports a null exception pointer, meaning that the link ended without
    // an error. A drop reports a pointer that holds its cause.
    EXPECT_EQ(drained.items, std::vector<std::exception_ptr>{nullptr});
    EXPECT_TRUE(drained.ended);
}

TEST_F(SimulatedPeripheralTest, DiscoveryAndTheDeclaredTable)
{
    runtime::syncWait(strap->connect({}));
    const std::set<BLEUUID> all{BLEService::deviceInformation(), heart, battery};
    EXPECT_EQ(strap->serviceIDs(), all);
    EXPECT_EQ(runtime::syncWait(strap->discoverServices({}, {})), all);
    // The empty filter above asked for everything; a filter that matches nothing gives an empty
    // set and no error. It does not undo the earlier discovery either, as characteristics(heart)
    // succeeds right after.
    EXPECT_EQ(
        runtime::syncWait(strap->discoverServices({BLEService::ftms(), BLEService::cyclingPower()}, {})),
        std::set<BLEUUID>{});
    EXPECT_EQ(runtime::syncWait(strap->characteristics(heart, {})),
              (std::set<BLEUUID>{hrm, BLEUUID("2a38")}));
    runtime::syncWait(strap->characteristics(BLEService::deviceInformation(), {}));
    EXPECT_EQ(readNow(BLEService::deviceInformation(), BLECharacteristic::manufacturerName()),
              (Bytes{'A', 'c', 'm', 'e'}));
    EXPECT_EQ(readNow(BLEService::deviceInformation(), BLECharacteristic::modelNumber()), (Bytes{'S', '1'}));

    // Declared without a value: written and subscribed, but not read.
    runtime::syncWait(strap->write(heart, hrm, {0x01}, true));
    auto stream = subscribe(*strap, heart, hrm);
    EXPECT_EQ(bleErrorOf([&] { readNow(heart, hrm); }), BLEError::missingCharacteristic(hrm));
    EXPECT_EQ(strap->trace(), std::vector<TraceEvent>{TraceEvent::subscribed(hrm)});

    EXPECT_EQ(strap->rssi(), -55);
    strap->setRssi(-70);
    EXPECT_EQ(runtime::syncWait(strap->readRSSI()), -70);
}

TEST_F(SimulatedPeripheralTest, BatteryIsClampedToAByteAndCanBeRemoved)
{
    attach(*strap);
    struct Row
    {
        std::int64_t percent;
        std::uint8_t stored;
    };
    // The clamp is to what a byte holds and not to 100 percent: 300 is stored as 255 and -5 as 0.
    for (const Row row : {Row{300, 255}, Row{-5, 0}, Row{100, 100}}) {
        strap->setBattery(row.percent);
        EXPECT_EQ(readNow(battery, level), Bytes{row.stored}) << row.percent;
    }
    auto stream = subscribe(*strap, battery, level);
    // One call both pushes 61 to the subscriber and replaces the stored value, so the read below
    // agrees with the notification.
    strap->emitBattery(61);
    EXPECT_EQ(payloads(stream), std::vector<Bytes>{{61}});
    EXPECT_EQ(readNow(battery, level), Bytes{61});
    strap->setBattery(std::nullopt);
    EXPECT_FALSE(strap->serviceIDs().contains(battery));
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->characteristics(battery, {})); }),
              BLEError::missingService(battery));
}

TEST_F(SimulatedPeripheralTest, ReadDelayIsWaitedOutBeforeDidReadAndCanBeCancelled)
{
    attach(*strap);
    strap->setReadDelay(2s);
    auto read = strap->read(battery, level, {});
    clock.advance(1999ms);
    EXPECT_FALSE(read.isReady());
    EXPECT_EQ(strap->reads, 0);
    clock.advance(1ms);
    EXPECT_EQ(runtime::syncWait(std::move(read)), Bytes{87});
    EXPECT_EQ(strap->reads, 1);

    std::stop_source stop;
    auto cancelled = strap->read(battery, level, stop.get_token());
    // The clock does not move here, so it is the stop request that ends the wait, before didRead
    // could run and raise the count.
    stop.request_stop();
    EXPECT_THROW(runtime::syncWait(std::move(cancelled)), runtime::CancelledError);
    EXPECT_EQ(strap->reads, 1);
}

TEST_F(SimulatedPeripheralTest, HangingSubscriptionEndsOnlyWithTheLinkOrItsCaller)
{
    attach(*strap);
    strap->setHangingSubscriptions({hrm});
    auto hung = strap->notifications(heart, hrm, {});
    runtime::runPending();
    EXPECT_EQ(strap->hungSubscriptionCount(), 1);
    EXPECT_FALSE(hung.isReady());
    strap->simulateDrop();
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(std::move(hung)); }),
              BLEError::disconnected("simulated drop"));
    EXPECT_EQ(strap->hungSubscriptionCount(), 0);

    // A caller that gives up is not kept waiting for a loss that may never come.
    strap->setReachable(true);
    attach(*strap);
    // The hanging set outlives the drop and the new connection, so this subscription hangs as
    // well. At 10 s the timeout stops the token it passed in, which releases the hung wait, and
    // the caller sees TimeoutError.
    auto bounded = runtime::withTimeout(
        clock, 10s, [this](std::stop_token stop) { return strap->notifications(heart, hrm, stop); });
    runtime::runPending();
    EXPECT_EQ(strap->hungSubscriptionCount(), 1);
    clock.advance(10s);
    EXPECT_THROW(runtime::syncWait(std::move(bounded)), runtime::TimeoutError);
    EXPECT_EQ(strap->hungSubscriptionCount(), 0);
    EXPECT_TRUE(strap->trace().empty());
}

TEST_F(SimulatedPeripheralTest, EverySubscriberGetsEveryPayloadWithOneInstant)
{
    attach(*strap);
    auto first = subscribe(*strap, heart, hrm);
    // Held by pointer so that the test can destroy this channel early and see the subscriber count
    // fall.
    auto second = std::make_unique<runtime::Channel<Notification>>(subscribe(*strap, heart, hrm));
    EXPECT_EQ(strap->subscriberCount(heart, hrm), 2);
    clock.advance(5s);
    strap->emitRaw(heart, hrm, {0x00, 0x48});
    const auto a = drain(first).items;
    const auto b = drain(*second).items;
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0].at, clock.now());
    second.reset();
    EXPECT_EQ(strap->subscriberCount(heart, hrm), 1);
}

TEST_F(SimulatedPeripheralTest, PayloadsWhileDisconnectedReachNobody)
{
    attach(*strap);
    auto stream = subscribe(*strap, heart, hrm);
    runtime::syncWait(strap->disconnect({}));
    // Sent between two connections: the old stream has ended, the later one does not exist yet,
    // and nothing is queued for it.
    strap->emitRaw(heart, hrm, {0x00, 0x48});
    attach(*strap);
    auto later = subscribe(*strap, heart, hrm);
    const auto drained = drain(stream);
    EXPECT_TRUE(drained.items.empty());
    EXPECT_TRUE(drained.ended);
    EXPECT_TRUE(drain(later).items.empty());
}

// Stricter than a loose in-memory table: a driver that skips discovery or
// subscribes to what cannot push fails here as it would on a radio.
TEST_F(SimulatedPeripheralTest, RequestsNeedWhatThisConnectionDiscovered)
{
    // Connects without attach, so nothing is discovered yet. The steps then unlock in order:
    // discoverServices allows characteristics to be asked for, and that call in turn allows reads,
    // writes and subscriptions. Skipping one gives the error of the missing step.
    runtime::syncWait(strap->connect({}));
    const auto undiscovered = BLEError::missingCharacteristic(level);
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->characteristics(battery, {})); }),
              BLEError::missingService(battery));
    runtime::syncWait(strap->discoverServices({battery}, {}));
    EXPECT_EQ(bleErrorOf([&] { readNow(battery, level); }), undiscovered);
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->write(battery, level, {1}, true)); }), undiscovered);
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->notifications(battery, level, {})); }), undiscovered);
    runtime::syncWait(strap->characteristics(battery, {}));
    EXPECT_EQ(readNow(battery, level), Bytes{87});

    // A loss forgets both.
    strap->simulateDrop();
    strap->setReachable(true);
    runtime::syncWait(strap->connect({}));
    EXPECT_EQ(bleErrorOf([&] { readNow(battery, level); }), undiscovered);
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->characteristics(battery, {})); }),
              BLEError::missingService(battery));

    // Neither notifying nor indicating: refused before the device is asked.
    attach(*strap);
    // With the refusal on, the two errors below show the order of the checks: a characteristic
    // that cannot push fails as missing, and just the one that can push gets as far as
    // checkNotify.
    strap->refuseNotify = true;
    const BLEUUID location("2a38");
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->notifications(heart, location, {})); }),
              BLEError::missingCharacteristic(location));
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(strap->notifications(heart, hrm, {})); }),
              BLEError::unreachable());
}

TEST_F(SimulatedPeripheralTest, WaitsOutAtALossFailWithItsCause)
{
    struct Row
    {
        std::string name;
        std::function<void(Strap &)> lose;
        BLEError error;
    };
    const Row rows[] = {
        {"disconnect", [](Strap &s) { runtime::syncWait(s.disconnect({})); }, BLEError::disconnected()},
        {"drop", [](Strap &s) { s.simulateDrop(); }, BLEError::disconnected("simulated drop")},
        {"radio off", [](Strap &s) { s.setRadio(false); }, BLEError::unavailable(CentralState::poweredOff)},
    };
    for (const auto &row : rows) {
        auto device = std::make_shared<Strap>(clock);
        attach(*device);
        // The delays are set after attach so that attaching does not wait for them. At 1 s both
        // requests are still open, the read being due at 2 s and the discovery at 3 s.
        device->setReadDelay(2s);
        device->setAttachDelay(3s);
        auto read = device->read(battery, level, {});
        auto discovery = device->discoverServices({}, {});
        clock.advance(1s);
        row.lose(*device);
        EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(std::move(read)); }), row.error) << row.name;
        EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(std::move(discovery)); }), row.error) << row.name;
        EXPECT_EQ(device->reads, 0) << row.name;
    }
    // Failing a wait must also take its sleep off the clock, or abandoned sleeps would pile up
    // there.
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

} // namespace
} // namespace taldo::ble
