/*
 * Runs the control point queue against a simulated trainer on virtual time. Tests compare the
 * result given to the caller, the bytes the trainer received and the reports made for finished
 * transactions. A queue without control first writes a request and a start, and only then the
 * command. Each test calls listen() before its first command, so that answers can reach the queue.
 * The record behind written() is emptied by each call, while reports keeps growing until a test
 * clears it.
 */
#include "ble/ControlPointQueue.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedTrainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::ControlResult;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;
using core::blecodec::MachineFeature;
using core::blecodec::ValueRange;
using drivertest::Bytes;
using drivertest::launch;

// One finished transaction. The defaulted comparison lets a test match whole lists, order and
// latency included.
struct Report {
    FTMSCommand command;
    ControlResult result;
    runtime::Duration latency;
    friend bool operator==(const Report &, const Report &) = default;
};

struct ControlPointQueueTest : drivertest::DriverFixture {
    std::shared_ptr<SimulatedTrainer> trainer = makeDevice<SimulatedTrainer>(
        clock, "Trainer", MachineFeature{{"power"}, {"power"}}, ValueRange{0, 2000, 1}, true, false, false);
    std::shared_ptr<GattGate> gate = std::make_shared<GattGate>(clock);
    std::vector<Report> reports;
    // Comes after trainer, gate and reports, because make() uses the first two at once and the
    // callback fills the third.
    std::shared_ptr<ControlPointQueue> queue = make(gate);

    const FTMSCommand power250 = FTMSCommand::setTargetPower(250);
    const FTMSCommand request = FTMSCommand::requestControl();
    const FTMSCommand start = FTMSCommand::start();

    void SetUp() override { attach(*trainer); }
    void TearDown() override
    {
        // The queue goes before the base tear-down, whose runPending can then finish whatever
        // detach woke.
        queue->detach();
        queue.reset();
        DriverFixture::TearDown();
    }

    std::shared_ptr<ControlPointQueue> make(std::shared_ptr<GattGate> withGate)
    {
        // An attempt waits 2 s for its answer. The callback holds this, so the queue must not
        // outlive the fixture.
        return std::make_shared<ControlPointQueue>(
            trainer, clock, 2s, std::move(withGate),
            [this](const FTMSCommand &command, ControlResult result, runtime::Duration latency) {
                reports.push_back({command, result, latency});
            });
    }
    void listen() { runtime::syncWait(queue->attach({})); }
    // Suits commands that end without the test moving time. Where an answer needs time or a
    // hand-made indication, the tests use launch.
    ControlResult run(const FTMSCommand &command) { return runtime::syncWait(queue->command(command)); }
    std::vector<Bytes> written()
    {
        std::vector<Bytes> out;
        for (const auto &command : trainer->takeReceivedCommands())
            out.push_back(FTMS::encode(command));
        return out;
    }
    void indicate(Bytes bytes)
    {
        trainer->emitRaw(BLEService::ftms(), BLECharacteristic::controlPoint(), std::move(bytes));
        // Moving time by zero lets the queue handle this indication before the test sends the next
        // one.
        clock.advance(0s);
    }
};

TEST_F(ControlPointQueueTest, AFreshQueueTakesControlBeforeItsFirstCommand)
{
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    // Op code 0x00 requests control, 0x07 starts and 0x05 sets the target power, low byte first:
    // 250 is 0x00FA, sent as FA 00.
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}, {0x05, 0xFA, 0x00}}));
    EXPECT_EQ(reports, (std::vector<Report>{{request, ControlResult::success, 0s},
                                            {start, ControlResult::success, 0s},
                                            {power250, ControlResult::success, 0s}}));
    EXPECT_TRUE(queue->armed());
    EXPECT_EQ(run(FTMSCommand::setTargetPower(100)), ControlResult::success);
    // Control is already held, so the command goes out alone.
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x05, 0x64, 0x00}}));
}

TEST_F(ControlPointQueueTest, WorksWithoutAGateToo)
{
    queue = make(nullptr);
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    EXPECT_EQ(written().size(), 3u);
}

TEST_F(ControlPointQueueTest, ASilentTrainerFailsAfterTwoSilentRequests)
{
    listen();
    trainer->setIgnoreNextResponses(100);
    auto result = launch(queue->command(power250));
    // Two attempts of 2 s each make 4 s, so one millisecond earlier the result is still open. The
    // power command is never written, since the request before it got no answer.
    clock.advance(3999ms);
    EXPECT_FALSE(result.done());
    clock.advance(1ms);
    EXPECT_EQ(result.value(), ControlResult::failed);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x00}}));
    // One transaction: its latency spans both attempts.
    EXPECT_EQ(reports, (std::vector<Report>{{request, ControlResult::failed, 4s}}));
}

TEST_F(ControlPointQueueTest, ASecondAttemptAnsweredLateStillCounts)
{
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    // The first write times out at 2 s and the second goes out then. The answer to the first
    // arrives at 2.5 s and settles the command, with latency counted from the first write.
    trainer->setResponseDelay(2500ms);
    auto result = launch(queue->command(FTMSCommand::setTargetPower(150)));
    // The first answer arrives after the first attempt's time-out: it answers the second.
    clock.advance(2500ms);
    EXPECT_EQ(result.value(), ControlResult::success);
    EXPECT_EQ(reports.back().latency, 2500ms);
    // Lets the second write's own answer, due at 4.5 s, arrive with nothing pending. It must not
    // set off another write.
    clock.advance(2500ms);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}, {0x05, 0xFA, 0x00}, {0x05, 0x96, 0x00}, {0x05, 0x96, 0x00}}));
}

TEST_F(ControlPointQueueTest, NotPermittedBringsOneRetakeAndOneRepeat)
{
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    // Called only to empty the record before the part under test.
    written();
    // The queue does not notice the loss: its next write is the bare power command, and only the
    // refusal makes it take control again.
    trainer->loseControl(false);
    EXPECT_EQ(run(power250), ControlResult::success);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x05, 0xFA, 0x00}, {0x00}, {0x07}, {0x05, 0xFA, 0x00}}));

    // A second refusal is the answer: no further retry.
    trainer->setIgnoreNextResponses(4);
    // Four ignored answers match the four writes of the sequence: power, request, start, power.
    // Each indication below answers one of them, with 0x80, the op code and the result, where 0x05
    // is not permitted and 0x01 success.
    auto result = launch(queue->command(power250));
    indicate({0x80, 0x05, 0x05});
    indicate({0x80, 0x00, 0x01});
    indicate({0x80, 0x07, 0x01});
    indicate({0x80, 0x05, 0x05});
    EXPECT_EQ(result.value(), ControlResult::notPermitted);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x05, 0xFA, 0x00}, {0x00}, {0x07}, {0x05, 0xFA, 0x00}}));
}

TEST_F(ControlPointQueueTest, ARefusedRequestLeavesTheCommandUnwritten)
{
    listen();
    trainer->setRefuseControl(true);
    // The refusal of the request becomes the command's own result, and neither the start nor the
    // power command is written.
    EXPECT_EQ(run(power250), ControlResult::notPermitted);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}}));
    EXPECT_FALSE(queue->armed());
    trainer->setRefuseControl(false);
    EXPECT_EQ(run(power250), ControlResult::success);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}, {0x05, 0xFA, 0x00}}));
    // requestControl takes control again although it is held, and answers with the request's result.
    EXPECT_EQ(runtime::syncWait(queue->requestControl()), ControlResult::success);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}}));
    // A request passed through command() acts the same way: the start follows it, and there is
    // just one request, not a second to gain control beforehand.
    EXPECT_EQ(run(request), ControlResult::success);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}}));
}

TEST_F(ControlPointQueueTest, EnsureControlAndDisarm)
{
    listen();
    EXPECT_EQ(runtime::syncWait(queue->ensureControl()), ControlResult::success);
    EXPECT_EQ(written().size(), 2u);
    reports.clear();
    // With control held this answers success without a write, and so without a report.
    EXPECT_EQ(runtime::syncWait(queue->ensureControl()), ControlResult::success);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(reports.empty());
    // Only the queue's own view changes; the trainer was not told. The next command therefore
    // begins with request and start again.
    queue->disarm();
    EXPECT_EQ(run(power250), ControlResult::success);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}, {0x05, 0xFA, 0x00}}));
}

TEST_F(ControlPointQueueTest, ForeignLateAndUndecodableIndicationsAreIgnored)
{
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    // Nothing pending: a late answer is dropped.
    indicate({0x80, 0x05, 0x01});
    // Keeps the simulated trainer silent, so that only the indications made by hand can answer.
    trainer->setIgnoreNextResponses(1);
    auto result = launch(queue->command(FTMSCommand::setTargetPower(200)));
    indicate({0x80, 0x07, 0x01}); // answers another op code
    indicate({0x81, 0x05, 0x01}); // not an answer
    indicate({0x80, 0x05});       // too short
    EXPECT_FALSE(result.done());
    indicate({0x80, 0x05, 0x03});
    EXPECT_EQ(result.value(), ControlResult::invalidParameter);
}

TEST_F(ControlPointQueueTest, FailedWritesAreNotRetried)
{
    listen();
    EXPECT_EQ(run(power250), ControlResult::success);
    trainer->setFailWrites(true);
    EXPECT_EQ(run(power250), ControlResult::failed);
    EXPECT_EQ(reports.back(), (Report{power250, ControlResult::failed, 0s}));
    // Three reports from the first command, for request, start and power, plus one for the failed
    // write. A retry would have added time to the latency of 0 s.
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(ControlPointQueueTest, DetachFailsTheWaitingAttemptAndEveryLaterOne)
{
    listen();
    trainer->setIgnoreNextResponses(100);
    auto result = launch(queue->command(power250));
    // Half of the 2 s time-out has passed when detach comes, which is why the reported latency is
    // 1 s.
    clock.advance(1s);
    queue->detach();
    // The request fails at once; the sequence ends without another write.
    EXPECT_EQ(result.value(), ControlResult::failed);
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}}));
    EXPECT_EQ(reports, (std::vector<Report>{{request, ControlResult::failed, 1s}}));
    EXPECT_EQ(run(power250), ControlResult::failed);
    EXPECT_TRUE(written().empty());
    // Moves past the time-out of the attempt that detach cut short, so a sleep left from it can
    // end before tear-down.
    clock.advance(2s);
}

TEST_F(ControlPointQueueTest, CommandsRunOneAfterAnotherInArrivalOrder)
{
    listen();
    trainer->setResponseDelay(100ms);
    auto first = launch(queue->command(FTMSCommand::setTargetPower(100)));
    auto second = launch(queue->command(FTMSCommand::setTargetPower(200)));
    auto third = launch(queue->command(FTMSCommand::stop()));
    // Five transactions of 100 ms each, 500 ms in all, fit into this second.
    clock.advance(1s);
    EXPECT_EQ(first.value(), ControlResult::success);
    EXPECT_EQ(second.value(), ControlResult::success);
    EXPECT_EQ(third.value(), ControlResult::success);
    // Request and start appear once: the first command gains control and the two behind it find it
    // held. 200 is 0xC8, and 0x08 0x01 is the stop.
    EXPECT_EQ(written(), (std::vector<Bytes>{{0x00}, {0x07}, {0x05, 0x64, 0x00}, {0x05, 0xC8, 0x00}, {0x08, 0x01}}));
    EXPECT_EQ(trainer->maxOutstandingCommands(), 1);
}

} // namespace
} // namespace taldo::ble
