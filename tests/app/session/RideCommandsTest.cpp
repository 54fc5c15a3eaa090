/*
 * Checks two pure decisions taken from the latest snapshot: which load the keys adjust, and what
 * the mode key switches to. Both accept a missing snapshot and can answer with nothing, meaning
 * that the key has no effect in that state.
 */
#include "app/session/RideCommands.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using store::ControlMode;
using session::TestControl;
using Load = RideCommands::Load;
using Change = RideCommands::ModeChange;

session::Snapshot shown(ControlMode mode, std::optional<TestControl> test = std::nullopt, bool maxEffort = false)
{
    session::Snapshot s;
    s.mode = mode;
    s.testControl = test;
    s.maxEffortStep = maxEffort;
    return s;
}

// No snapshot counts as erg, so watts can be adjusted before one exists; free mode has no load to
// adjust.
TEST(RideCommands, LoadKeyByMode)
{
    EXPECT_EQ(RideCommands::load(std::nullopt), Load::watts);
    EXPECT_EQ(RideCommands::load(shown(ControlMode::erg)), Load::watts);
    EXPECT_EQ(RideCommands::load(shown(ControlMode::sim)), Load::grade);
    EXPECT_EQ(RideCommands::load(shown(ControlMode::resistance)), Load::resistance);
    EXPECT_EQ(RideCommands::load(shown(ControlMode::free)), std::nullopt);
}

// Without a test the key goes round erg, sim, resistance, free and back to erg, and a missing
// snapshot starts as if from erg. During a test it only flips between erg and free.
TEST(RideCommands, ModeKey)
{
    struct Case {
        std::optional<session::Snapshot> snapshot;
        std::optional<Change> change;
    };
    const std::vector<Case> cases{
        {std::nullopt, Change(ControlMode::sim)},
        {shown(ControlMode::erg), Change(ControlMode::sim)},
        {shown(ControlMode::sim), Change(ControlMode::resistance)},
        {shown(ControlMode::resistance), Change(ControlMode::free)},
        {shown(ControlMode::free), Change(ControlMode::erg)},
        // A test's control wins, even on a maximal-effort step, and never sets the mode.
        {shown(ControlMode::erg, TestControl::erg, true), Change(TestControl::free)},
        {shown(ControlMode::sim, TestControl::free), Change(TestControl::erg)},
        {shown(ControlMode::erg, std::nullopt, true), std::nullopt},
    };
    // The index tells which row failed, as the rows have no names: case 7 is the maximal-effort
    // step outside a test, where the key changes nothing.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(RideCommands::nextMode(cases[i].snapshot), cases[i].change) << "case " << i;
}

} // namespace
} // namespace taldo::app::test
