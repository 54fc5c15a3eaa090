/*
 * Checks that TracingLink, wrapped around another link, copies passing notifications into a
 * TraceStore and otherwise changes nothing. HandLink is the inner link: each subscription leaves a
 * sender in it, through which a test sends packets, ends the stream or fails it. The wrapper moves
 * values from the inner stream to its own and records them under the slot and token opened in
 * SetUp. That transfer runs as pending work, so tests call runPending() before they look at its
 * effects without reading the stream.
 */
#include "ble/BLEError.h"
#include "ble/TracingLink.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;

// A base link whose notification streams the test feeds by hand.
class HandLink final : public PeripheralLink {
public:
    core::Uuid id() const override { return {}; }
    std::string name() const override { return "hand"; }
    std::optional<std::string> advertisedName() const override { return "adv"; }
    QCoro::Task<void> connect(std::stop_token) override
    {
        calls.push_back("connect");
        co_return;
    }
    QCoro::Task<void> disconnect(std::stop_token) override
    {
        calls.push_back("disconnect");
        co_return;
    }
    QCoro::Task<std::set<BLEUUID>> discoverServices(std::vector<BLEUUID> s, std::stop_token) override
    {
        co_return std::set<BLEUUID>(s.begin(), s.end());
    }
    QCoro::Task<std::set<BLEUUID>> characteristics(BLEUUID service, std::stop_token) override
    {
        // The co_return below is not reached, but it makes this function a coroutine. The
        // exception is therefore raised when the task is awaited, not at the call itself.
        throw BLEError::missingService(service);
        co_return {};
    }
    QCoro::Task<std::vector<std::uint8_t>> read(BLEUUID, BLEUUID, std::stop_token) override
    {
        co_return std::vector<std::uint8_t>{87};
    }
    QCoro::Task<void> write(BLEUUID, BLEUUID, std::vector<std::uint8_t> data, bool) override
    {
        written.push_back(std::move(data));
        co_return;
    }
    QCoro::Task<runtime::Channel<Notification>> notifications(BLEUUID, BLEUUID characteristic, std::stop_token) override
    {
        // The refusal comes before a sender is stored, so a refused subscription leaves no entry
        // in senders.
        if (refuse)
            throw BLEError::missingCharacteristic(characteristic);
        // The buffering is read at subscription time, so a test has to change it before it
        // subscribes.
        auto [sender, channel] = runtime::Channel<Notification>::make(buffering);
        // Keeps one sender per subscription in order, which is why senders[0] belongs to a test's
        // first stream.
        senders.push_back(sender);
        // The channel is a structured binding, which the language does not move from implicitly,
        // so the move is spelled out.
        co_return std::move(channel);
    }
    runtime::Channel<std::exception_ptr> disconnected() override
    {
        auto [sender, channel] = runtime::Channel<std::exception_ptr>::make();
        // A null exception pointer is a real value in the stream, here a disconnection without an
        // error.
        sender.send(nullptr);
        return std::move(channel);
    }
    QCoro::Task<std::int64_t> readRSSI() override { co_return -60; }

    bool refuse = false;
    // A real link keeps only the newest notifications for a slow reader.
    runtime::Buffering buffering = runtime::Buffering::unbounded();
    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> written;
    std::vector<runtime::Sender<Notification>> senders;
};

// The link is built from the base, token and store, so these must stay declared above it.
struct TracingLinkTest : ::testing::Test {
    runtime::ManualClock clock;
    std::shared_ptr<TraceStore> store = std::make_shared<TraceStore>(clock);
    std::shared_ptr<HandLink> base = std::make_shared<HandLink>();
    core::Uuid token = core::Uuid::random();
    TracingLink link{base, SensorSlot::heart_rate, token, store};
    const BLEUUID &hrm = BLECharacteristic::heartRateMeasurement();

    // Without this the store has no live token for the slot and would ignore whatever the link
    // records.
    void SetUp() override { store->begin(SensorSlot::heart_rate, token); }

    runtime::Channel<Notification> subscribe()
    {
        return runtime::syncWait(link.notifications(BLEService::heartRate(), hrm, {}));
    }
    Notification packet(std::uint8_t bpm, int second)
    {
        return {{0x00, bpm}, runtime::MonotonicTime{std::chrono::seconds(second)}};
    }
};

TEST_F(TracingLinkTest, RecordsWhatPassesAndEndsWithTheInnerStream)
{
    auto stream = subscribe();
    base->senders[0].send(packet(72, 1));
    base->senders[0].send(packet(73, 2));
    // Finishing doesn't discard what is buffered: both packets are still read, and only then does
    // the stream give nullopt.
    base->senders[0].finish();
    EXPECT_EQ(runtime::syncWait(stream.next()), packet(72, 1));
    EXPECT_EQ(runtime::syncWait(stream.next()), packet(73, 2));
    EXPECT_EQ(runtime::syncWait(stream.next()), std::nullopt);
    const auto trace = store->all().at(0);
    EXPECT_EQ(trace.count, 2);
    EXPECT_EQ(trace.characteristic, hrm);
    EXPECT_EQ(trace.packets[1].read, "fc 73 ppm");
    EXPECT_EQ(trace.at, packet(73, 2).at);
}

// A burst the consumer has not read yet is kept whole: the traced stream
// drops nothing of its own.
TEST_F(TracingLinkTest, KeepsEveryValueItTook)
{
    auto stream = subscribe();
    // The value goes through a byte, so it is kept below 200, and the second, which is not
    // reduced, still tells apart packets with equal values.
    for (int i = 0; i < 1000; ++i)
        base->senders[0].send(packet(static_cast<std::uint8_t>(i % 200), i));
    // Lets the link take all values from the inner stream while the consumer has read none, so
    // they have to wait in the traced stream.
    runtime::runPending();
    base->senders[0].finish();
    int read = 0;
    while (const auto value = runtime::syncWait(stream.next())) {
        EXPECT_EQ(*value, packet(static_cast<std::uint8_t>(read % 200), read));
        ++read;
    }
    EXPECT_EQ(read, 1000);
    EXPECT_EQ(stream.dropped(), 0u);
}

// What the base link's own buffering lets go is told, once, as it is seen.
TEST_F(TracingLinkTest, TellsWhatTheBaseLinkDropped)
{
    base->buffering = runtime::Buffering::newest(4);
    std::vector<std::uint64_t> told;
    TracingLink counted{base, SensorSlot::heart_rate, token, store, [&](std::uint64_t n) { told.push_back(n); }};
    auto stream = runtime::syncWait(counted.notifications(BLEService::heartRate(), hrm, {}));
    // All ten are sent before the link gets to run, so the inner buffer of four keeps only 6 to 9
    // and drops 0 to 5. That is the 6 reported.
    for (int i = 0; i < 10; ++i)
        base->senders[0].send(packet(static_cast<std::uint8_t>(60 + i), i));
    runtime::runPending();
    EXPECT_EQ(told, std::vector<std::uint64_t>{6});
    // Nothing is lost this time. A link that passed on the running total again would report 6
    // twice.
    base->senders[0].send(packet(90, 11));
    runtime::runPending();
    EXPECT_EQ(told, std::vector<std::uint64_t>{6});
    // The four survivors, 66 to 69, come first and 90 follows them.
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(runtime::syncWait(stream.next()), packet(static_cast<std::uint8_t>(60 + i), i));
    EXPECT_EQ(runtime::syncWait(stream.next()), packet(90, 11));
}

TEST_F(TracingLinkTest, InnerErrorReachesTheConsumer)
{
    auto stream = subscribe();
    base->senders[0].finish(std::make_exception_ptr(BLEError::disconnected("gone")));
    EXPECT_THROW(runtime::syncWait(stream.next()), BLEError);
}

TEST_F(TracingLinkTest, ConsumerLeavingReleasesTheInnerStream)
{
    {
        auto stream = subscribe();
    }
    // The inner stream is released by pending work, not necessarily at the moment the consumer's
    // channel is destroyed.
    runtime::runPending();
    EXPECT_TRUE(base->senders[0].isTerminated());
    EXPECT_TRUE(store->all().empty());
}

TEST_F(TracingLinkTest, EverythingElsePassesThrough)
{
    base->refuse = true;
    try {
        // The inner link's refusal must come out of the subscription itself, not later from the
        // stream.
        subscribe();
        FAIL();
    } catch (const BLEError &e) {
        EXPECT_EQ(e, BLEError::missingCharacteristic(hrm));
    }
    runtime::syncWait(link.connect({}));
    runtime::syncWait(link.write(BLEService::ftms(), BLECharacteristic::controlPoint(), {0x00}, true));
    runtime::syncWait(link.disconnect({}));
    EXPECT_EQ(base->calls, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_EQ(base->written.size(), 1u);
    EXPECT_EQ(runtime::syncWait(link.read(BLEService::battery(), BLECharacteristic::batteryLevel(), {})),
              std::vector<std::uint8_t>{87});
    EXPECT_EQ(runtime::syncWait(link.readRSSI()), -60);
    EXPECT_EQ(link.name(), "hand");
    EXPECT_EQ(link.advertisedName(), "adv");
    EXPECT_THROW(runtime::syncWait(link.characteristics(BLEService::ftms(), {})), BLEError);
    auto drops = link.disconnected();
    // An optional that holds a null pointer differs from an empty one, which would mean that the
    // stream has ended.
    EXPECT_EQ(runtime::syncWait(drops.next()), std::optional<std::exception_ptr>(nullptr));
    // The slot is open for recording, yet reads and writes leave no trace, and neither does a
    // refused subscription.
    EXPECT_TRUE(store->all().empty());
}

} // namespace
} // namespace taldo::ble
