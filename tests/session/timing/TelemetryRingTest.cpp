/*
 * Checks the bounded buffer between the device stream and the session. Pushing into a full ring
 * replaces the oldest event and counts the loss; a drain hands over the events in order with that
 * count and resets both. A push reports whether a drain must be requested, which keeps it to one
 * request per batch. The ingest task joins these parts: it reads a channel, fills the ring, calls
 * the request function, and ends when the stream finishes or a stop is asked for.
 */
#include "session/TelemetryRing.h"

#include "runtime/Executor.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

using ble::DeviceEvent;

// Only the watts differ between events, so they serve as a sequence number in the checks.
DeviceEvent power(int watts)
{
    return DeviceEvent::telemetry(ble::SensorSlot{ble::SensorKind::power, 1}, ble::SensorField::power_w, watts,
                                  runtime::MonotonicTime{});
}

std::vector<double> valuesOf(const std::vector<DeviceEvent> &events)
{
    std::vector<double> out;
    // Reads each event as telemetry without testing its kind, so it suits only events made by
    // power().
    for (const auto &e : events)
        out.push_back(e.as<DeviceEvent::Telemetry>()->value);
    return out;
}

TEST(TelemetryRing, FullRingOverwritesTheOldestAndCountsIt)
{
    TelemetryRing ring(4096);
    // One push more than fits: 1 is overwritten, 2 becomes the oldest, and the loss count is 1.
    for (int i = 1; i <= 4097; ++i)
        ring.push(power(i));
    const auto drained = ring.drain();
    EXPECT_EQ(drained.dropped, 1);
    ASSERT_EQ(drained.events.size(), 4096u);
    EXPECT_EQ(valuesOf(drained.events).front(), 2);
    EXPECT_EQ(valuesOf(drained.events).back(), 4097);
    const auto again = ring.drain();
    EXPECT_TRUE(again.events.empty());
    EXPECT_EQ(again.dropped, 0);
}

TEST(TelemetryRing, OnlyTheFirstPushAfterADrainAsksForOne)
{
    TelemetryRing ring(8);
    EXPECT_TRUE(ring.push(power(1)));
    // False means that a drain has already been asked for and not yet made, so the caller need not
    // ask again.
    EXPECT_FALSE(ring.push(power(2)));
    EXPECT_FALSE(ring.push(power(3)));
    EXPECT_EQ(valuesOf(ring.drain().events), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(ring.push(power(4)));
    ring.drain();
    EXPECT_TRUE(ring.drain().events.empty());
    EXPECT_TRUE(ring.push(power(5))); // an empty drain also re-arms the request
}

TEST(TelemetryRing, WrapsAroundAndCapacityZeroHoldsOne)
{
    TelemetryRing ring(3);
    // Five pushes overrun the three places, so 6 and 7 are stored after a wrap and must still come
    // out in order, without the drained 3, 4 and 5.
    for (int i = 1; i <= 5; ++i)
        ring.push(power(i));
    ring.drain();
    ring.push(power(6));
    ring.push(power(7));
    EXPECT_EQ(valuesOf(ring.drain().events), (std::vector<double>{6, 7}));

    // A capacity of zero is raised to one, so the newest event is still kept and the replaced one
    // counted.
    TelemetryRing tiny(0);
    EXPECT_EQ(tiny.capacity(), 1u);
    tiny.push(power(1));
    tiny.push(power(2));
    const auto drained = tiny.drain();
    EXPECT_EQ(valuesOf(drained.events), std::vector<double>{2});
    EXPECT_EQ(drained.dropped, 1);
}

TEST(TelemetryRing, IngestAsksForOneDrainPerBatch)
{
    auto ring = std::make_shared<TelemetryRing>(16);
    auto [sender, channel] = runtime::Channel<DeviceEvent>::make();
    int requests = 0;
    std::stop_source stop;
    auto task = TelemetryRing::ingest(std::move(channel), ring, [&] { ++requests; }, stop.get_token());
    sender.send(power(1));
    sender.send(power(2));
    // Both events are waiting before the ingest task runs, so they form one batch with a single
    // request. The drain that follows is what lets event 3 make a second.
    runtime::runPending();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ring->drain().events.size(), 2u);
    sender.send(power(3));
    runtime::runPending();
    EXPECT_EQ(requests, 2);
    sender.finish();
    // Finishing the stream ends the task, and event 3 stays in the ring for a later drain.
    runtime::syncWait(std::move(task));
    EXPECT_EQ(valuesOf(ring->drain().events), std::vector<double>{3});
}

// The device layer's subscription keeps only its newest events: what it
// dropped before the ingest read it is reported with the ring's own losses.
TEST(TelemetryRing, IngestCountsWhatItsStreamDropped)
{
    auto ring = std::make_shared<TelemetryRing>(16);
    // The channel holds two events and nothing reads it during the loop, so 1, 2 and 3 are lost
    // before they reach the ring. The ring itself has room for 16, so all 3 reported losses come
    // from the stream.
    auto [sender, channel] = runtime::Channel<DeviceEvent>::make(runtime::Buffering::newest(2));
    std::stop_source stop;
    auto task = TelemetryRing::ingest(std::move(channel), ring, [] {}, stop.get_token());
    for (int i = 1; i <= 5; ++i)
        sender.send(power(i));
    runtime::runPending();
    const auto first = ring->drain();
    EXPECT_EQ(valuesOf(first.events), (std::vector<double>{4, 5}));
    EXPECT_EQ(first.dropped, 3);
    sender.send(power(6));
    runtime::runPending();
    // Stream losses are reported once: the next drain does not repeat the earlier 3.
    EXPECT_EQ(ring->drain().dropped, 0);
    stop.request_stop();
    runtime::syncWait(std::move(task));
}

TEST(TelemetryRing, IngestEndsOnStop)
{
    auto ring = std::make_shared<TelemetryRing>(16);
    auto [sender, channel] = runtime::Channel<DeviceEvent>::make();
    std::stop_source stop;
    auto task = TelemetryRing::ingest(std::move(channel), ring, [] {}, stop.get_token());
    stop.request_stop();
    // No event is sent, so the stop must wake a task that is waiting on an empty channel. The
    // channel goes with the task, and the later send is refused as terminated.
    runtime::syncWait(std::move(task));
    EXPECT_EQ(sender.send(power(1)), runtime::SendResult::terminated);
}

} // namespace
} // namespace taldo::session
