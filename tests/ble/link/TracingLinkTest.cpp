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
        if (refuse)
            throw BLEError::missingCharacteristic(characteristic);
        auto [sender, channel] = runtime::Channel<Notification>::make();
        senders.push_back(sender);
        co_return std::move(channel);
    }
    runtime::Channel<std::exception_ptr> disconnected() override
    {
        auto [sender, channel] = runtime::Channel<std::exception_ptr>::make();
        sender.send(nullptr);
        return std::move(channel);
    }
    QCoro::Task<std::int64_t> readRSSI() override { co_return -60; }

    bool refuse = false;
    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> written;
    std::vector<runtime::Sender<Notification>> senders;
};

struct TracingLinkTest : ::testing::Test {
    runtime::ManualClock clock;
    std::shared_ptr<TraceStore> store = std::make_shared<TraceStore>(clock);
    std::shared_ptr<HandLink> base = std::make_shared<HandLink>();
    core::Uuid token = core::Uuid::random();
    TracingLink link{base, SensorSlot::heart_rate, token, store};
    const BLEUUID &hrm = BLECharacteristic::heartRateMeasurement();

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
    runtime::runPending();
    EXPECT_TRUE(base->senders[0].isTerminated());
    EXPECT_TRUE(store->all().empty());
}

TEST_F(TracingLinkTest, EverythingElsePassesThrough)
{
    base->refuse = true;
    try {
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
    EXPECT_EQ(runtime::syncWait(drops.next()), std::optional<std::exception_ptr>(nullptr));
    EXPECT_TRUE(store->all().empty());
}

} // namespace
} // namespace taldo::ble
