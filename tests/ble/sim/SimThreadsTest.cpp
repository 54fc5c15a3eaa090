// Real threads on one simulated trainer: a driver thread writing commands
// and emitting, while the set-up's thread takes the commands and emits too.
// Run also under ThreadSanitizer (`make test-tsan`).

#include "SimFixture.h"
#include "ble/sim/SimulatedTrainer.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace taldo::ble {
namespace {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;

// Command i carries the target i, so comparing the taken list with 0 to 2999 shows a lost,
// repeated or reordered command alike.
TEST(SimThreads, CommandsWrittenWhileTakenAreNeitherLostNorRepeated)
{
    constexpr int kCommands = 3000;
    runtime::ManualClock clock;
    auto trainer =
        std::make_shared<SimulatedTrainer>(clock, "Trainer", core::blecodec::MachineFeature{},
                                           core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    simtest::SimFixture::attach(*trainer);
    // Both streams are opened before the driver thread starts; the exact counts at the end depend
    // on missing nothing.
    auto bikeData =
        simtest::SimFixture::subscribe(*trainer, BLEService::ftms(), BLECharacteristic::indoorBikeData());
    auto answers =
        simtest::SimFixture::subscribe(*trainer, BLEService::ftms(), BLECharacteristic::controlPoint());

    // The driver's thread. Without a response delay nothing here suspends, so
    // the thread needs no event loop of its own.
    std::atomic<bool> done{false};
    // Not atomic: the driver thread writes it, and this thread reads it only after join(), which
    // orders the two.
    std::exception_ptr failure;
    std::thread driver([&] {
        auto body = [&]() -> QCoro::Task<void> {
            try {
                for (int i = 0; i < kCommands; ++i) {
                    co_await trainer->write(BLEService::ftms(), BLECharacteristic::controlPoint(),
                                            FTMS::encode(FTMSCommand::setTargetPower(i)), true);
                    trainer->emitReading(i, 90, 30, std::nullopt);
                }
            } catch (...) {
                failure = std::current_exception();
            }
        };
        auto task = body();
        // A QCoro task runs at once up to its first suspension, so one that never suspends has
        // already finished here. A suspended one would need an event loop this thread lacks, and
        // is reported as a failure.
        if (!task.isReady())
            failure = std::make_exception_ptr(std::logic_error("a write suspended"));
        // Set on the failure paths too, otherwise the loop below would never end.
        done = true;
    });

    std::vector<FTMSCommand> taken;
    int emittedHere = 0;
    while (!done) {
        for (auto &command : trainer->takeReceivedCommands())
            taken.push_back(std::move(command));
        // Adds one item to the bike data stream for each pass, whether or not a command was taken,
        // hence the separate count.
        trainer->emitReading(std::nullopt, 85, std::nullopt, 120);
        ++emittedHere;
    }
    driver.join();
    ASSERT_FALSE(failure);
    // Commands written between the loop's last take and the setting of done are still waiting in
    // the trainer.
    for (auto &command : trainer->takeReceivedCommands())
        taken.push_back(std::move(command));

    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kCommands));
    for (int i = 0; i < kCommands; ++i)
        ASSERT_EQ(taken[i], FTMSCommand::setTargetPower(i)) << i;
    // One reading follows each write and one each pass of the loop: 500 passes would make 3000 +
    // 500 = 3500 items.
    EXPECT_EQ(simtest::drain(bikeData).items.size(), static_cast<std::size_t>(kCommands + emittedHere));
    EXPECT_EQ(simtest::drain(answers).items.size(), static_cast<std::size_t>(kCommands));
    // The driver awaits each write before the next, so commands never overlap, however late the
    // other thread takes them.
    EXPECT_EQ(trainer->maxOutstandingCommands(), 1);
}

} // namespace
} // namespace taldo::ble
