#include "session/CommandGate.h"

#include "Instants.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

using ble::TrainerCommand;
using testing::at;

std::optional<TrainerCommand> powerCommand(std::int64_t w) { return TrainerCommand::setPower(w); }

TEST(CommandGate, FirstCommandAndRepeats)
{
    CommandGate gate;
    EXPECT_EQ(gate.offer(powerCommand(200), false, false, false, at(0)), powerCommand(200));
    EXPECT_EQ(gate.offer(powerCommand(210), false, false, false, at(0.2)), std::nullopt);
    EXPECT_EQ(gate.pending, powerCommand(210));
    // A repeat of the last command sent is dropped and clears the pending one.
    EXPECT_EQ(gate.offer(powerCommand(200), false, false, false, at(0.3)), std::nullopt);
    EXPECT_EQ(gate.pending, std::nullopt);
    EXPECT_EQ(gate.lastSent, powerCommand(200));
    // Forced, it goes again once the window allows, and waits until then.
    EXPECT_EQ(gate.offer(powerCommand(200), true, false, false, at(0.5)), std::nullopt);
    EXPECT_EQ(gate.pending, powerCommand(200));
    EXPECT_EQ(gate.offer(powerCommand(200), true, false, false, at(1.0)), powerCommand(200));
    EXPECT_EQ(gate.offer(std::nullopt, true, false, false, at(5)), std::nullopt);
}

TEST(CommandGate, PendingWaitsForTheWindow)
{
    CommandGate gate;
    gate.offer(powerCommand(200), false, false, false, at(0));
    EXPECT_EQ(gate.offer(powerCommand(210), false, false, false, at(0.4)), std::nullopt);
    EXPECT_EQ(gate.nextAllowed(false), at(1.0));
    EXPECT_EQ(gate.due(false, at(0.9)), std::nullopt);
    EXPECT_EQ(gate.pending, powerCommand(210));
    EXPECT_EQ(gate.due(false, at(1.0)), powerCommand(210));
    EXPECT_EQ(gate.recent(), (std::vector{at(1.0)}));
    EXPECT_EQ(gate.pending, std::nullopt);
    EXPECT_EQ(gate.nextAllowed(false), std::nullopt);

    // Only the newest of the held-back commands is ever sent.
    gate.offer(powerCommand(220), false, false, false, at(1.2));
    gate.offer(powerCommand(230), false, false, false, at(1.5));
    EXPECT_EQ(gate.pending, powerCommand(230));
    EXPECT_EQ(gate.due(false, at(2.0)), powerCommand(230));
    // No command leaves the pending one in place.
    gate.offer(powerCommand(240), false, false, false, at(2.5));
    gate.offer(std::nullopt, false, false, false, at(2.6));
    EXPECT_EQ(gate.due(false, at(3.0)), powerCommand(240));
}

TEST(CommandGate, FourPerSecondDuringARamp)
{
    CommandGate gate;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gate.offer(powerCommand(200 + i), false, true, false, at(0.2 * i)), powerCommand(200 + i)) << i;
    EXPECT_EQ(gate.offer(powerCommand(210), false, true, false, at(0.8)), std::nullopt);
    EXPECT_EQ(gate.nextAllowed(true), at(1.0));
    EXPECT_EQ(gate.nextAllowed(false), at(1.6));
    EXPECT_EQ(gate.due(true, at(1.0)), powerCommand(210));
    EXPECT_EQ(gate.recent(), (std::vector{at(0.2), at(0.4), at(0.6), at(1.0)}));
}

TEST(CommandGate, BypassAndPruning)
{
    CommandGate gate;
    gate.offer(powerCommand(200), false, false, false, at(0));
    EXPECT_EQ(gate.offer(TrainerCommand::stop(), false, false, true, at(0.1)), TrainerCommand::stop());
    EXPECT_EQ(gate.recent(), (std::vector{at(0), at(0.1)}));
    // Nothing pending: due neither sends nor prunes.
    EXPECT_EQ(gate.due(false, at(10)), std::nullopt);
    EXPECT_EQ(gate.recent().size(), 2u);
    // Pruning happens at the next offer; an instant exactly 1 s old is out.
    EXPECT_EQ(gate.send(TrainerCommand::setResistance(30), at(1.0)), TrainerCommand::setResistance(30));
    EXPECT_EQ(gate.recent(), (std::vector{at(0.1), at(1.0)}));
    // nextAllowed reads the list as it is and may answer an instant in the past.
    gate.pending = powerCommand(250);
    EXPECT_EQ(gate.nextAllowed(false), at(2.0));
    EXPECT_EQ(gate.due(false, at(5)), powerCommand(250));
}

} // namespace
} // namespace taldo::session
