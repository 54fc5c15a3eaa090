/*
 * Checks the parts that settle which source a cadence reading is taken from. A watch notices power
 * that lasts without cadence, a routing state holds the chosen route, and a tracker turns crank
 * counters into rpm. Times are handed in as plain values, so no clock runs. The routing tests put
 * State into a starting position through withState, call crank, finish or drop, and read the
 * outcome back.
 */
#include "ble/CadenceRouting.h"
#include "ble/drivers/CadenceTracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::FixedGear;
using core::blecodec::HiddenField;
using core::blecodec::UndeclaredCadence;
using State = CadenceRouting::State;

// Counts from the default time point, so the times in a row read as seconds since that case began.
runtime::MonotonicTime at(runtime::Duration d) { return runtime::MonotonicTime{} + d; }

TEST(CadenceWatchTest, FiresOnceAfterPowerWithoutCadenceHasLasted)
{
    struct Packet {
        runtime::Duration time;
        std::optional<double> power;
        std::optional<double> cadence;
        bool fires;
    };
    struct Row {
        std::string name;
        std::vector<Packet> packets;
    };
    const std::optional<double> none;
    // In the second row the cadence of 80 at 3 s ends the count and the packet at 4 s opens a new
    // one, so 8 s is only four seconds in and the watch fires at 9 s. The first row also shows
    // that it stays quiet at 6 s, having fired at 5 s.
    const Row rows[] = {
        {"five seconds of 150 W without cadence",
         {{0s, 150, none, false}, {4s, 150, none, false}, {5s, 150, none, true}, {6s, 150, none, false}}},
        {"a positive cadence starts the count again at the next packet",
         {{0s, 150, none, false}, {3s, 150, 80, false}, {4s, 150, none, false}, {8s, 150, none, false},
          {9s, 150, none, true}}},
        {"29 W restarts it",
         {{0s, 150, none, false}, {2s, 29, none, false}, {3s, 150, none, false}, {7s, 150, none, false},
          {8s, 150, none, true}}},
        {"no power restarts it",
         {{0s, 150, none, false}, {2s, none, none, false}, {3s, 150, none, false}, {8s, 150, none, true}}},
        {"a cadence of 0 counts as missing", {{0s, 150, 0, false}, {5s, 150, 0, true}}},
        {"power that is not a number counts as missing",
         {{0s, 150, none, false}, {1s, std::nan(""), none, false}, {2s, 150, none, false}, {7s, 150, none, true}}},
    };
    for (const auto &row : rows) {
        // A new watch for each row, because push carries its count from one packet to the next.
        // The 29 W row lies just under the 30 given here.
        CadenceWatch watch(5s, 30);
        for (const auto &packet : row.packets)
            EXPECT_EQ(watch.push(packet.power, packet.cadence, at(packet.time)), packet.fires)
                << row.name << " at " << packet.time.count();
    }
}

struct CadenceRoutingTest : ::testing::Test {
    // Must stay above routing, which copies from it while the members are initialised in
    // declaration order.
    const UndeclaredCadence learner{20s, 60s, 2s, 5s};
    // The last argument is the fixed gear. With none, the fallback route is none; the geared
    // objects below pass 50 by 14 and fall back to gear.
    CadenceRouting routing{CadenceWatch(5s, 30), learner, 5s, std::nullopt};

    void set(auto change) { routing.withState(change); }
    template <typename F>
    auto read(F f)
    {
        // The state goes to f as const, so a check cannot change what it looks at.
        return routing.withState([&f](const State &s) { return f(s); });
    }
};

TEST_F(CadenceRoutingTest, ACrankRouteIsChosenOnlyWhileTriedAndOnlyByAPositiveCadence)
{
    set([](State &s) { s.trying = CadenceRoute::cps; });
    // The first flag of Crank tells that the reading is to be published, the second that this very
    // reading chose the route. A cadence of 0 proves nothing about the source and chooses none.
    EXPECT_EQ(routing.crank(CadenceRoute::cps, 0), (CadenceRouting::Crank{false, false}));
    EXPECT_EQ(routing.crank(CadenceRoute::csc, 60), (CadenceRouting::Crank{false, false}));
    EXPECT_EQ(routing.crank(CadenceRoute::cps, 72), (CadenceRouting::Crank{true, true}));
    EXPECT_EQ(read([](const State &s) { return s.route; }), CadenceRoute::cps);
    // Choosing ends the trial and discards the learner, so both are empty from here on.
    EXPECT_FALSE(read([](const State &s) { return s.trying.has_value() || s.learner.has_value(); }));
    // Afterwards its readings, 0 included, are published; another route's are not.
    EXPECT_EQ(routing.crank(CadenceRoute::cps, 0), (CadenceRouting::Crank{true, false}));
    EXPECT_EQ(routing.crank(CadenceRoute::csc, 60), (CadenceRouting::Crank{false, false}));
    set([](State &s) { s.closed = true; });
    // Once closed, even the chosen route's readings are turned away.
    EXPECT_EQ(routing.crank(CadenceRoute::cps, 70), (CadenceRouting::Crank{false, false}));
}

TEST_F(CadenceRoutingTest, FinishWithoutAnythingLearnedFallsToGearOrNone)
{
    // The result tells whether this call set the route: true here, and false below, where a route
    // already stands and the offered field is ignored.
    EXPECT_TRUE(routing.finish(std::nullopt));
    EXPECT_EQ(routing.live(), (CadenceRouting::Live{CadenceRoute::none, std::nullopt}));
    EXPECT_EQ(read([](const State &s) { return s.nextVerdict; }), 5s);
    // A route once set is kept.
    EXPECT_FALSE(routing.finish(HiddenField{6, 1}));

    CadenceRouting geared(CadenceWatch(5s, 30), learner, 5s, FixedGear::make(50, 14));
    EXPECT_TRUE(geared.finish(std::nullopt));
    EXPECT_EQ(geared.live()->route, CadenceRoute::gear);
}

TEST_F(CadenceRoutingTest, FinishReusesARememberedFieldUntilTheLearnerHasSeenEnough)
{
    set([](State &s) { s.trying = CadenceRoute::csc; });
    // The learner has been fed nothing yet, so it has no grounds to reject the remembered field.
    // The trial of csc ends with the call.
    EXPECT_TRUE(routing.finish(HiddenField{6, 0.5}));
    EXPECT_EQ(routing.live(), (CadenceRouting::Live{CadenceRoute::undeclared, HiddenField{6, 0.5}}));
    EXPECT_FALSE(read([](const State &s) { return s.trying.has_value() || s.forgotField; }));

    // Without a learner (another source took over earlier) the field is reused too.
    CadenceRouting taken(CadenceWatch(5s, 30), learner, 5s, std::nullopt);
    taken.withState([](State &s) { s.learner.reset(); });
    EXPECT_TRUE(taken.finish(HiddenField{8, 1}));
    EXPECT_EQ(taken.live()->route, CadenceRoute::undeclared);

    CadenceRouting closed(CadenceWatch(5s, 30), learner, 5s, std::nullopt);
    closed.withState([](State &s) { s.closed = true; });
    EXPECT_FALSE(closed.finish(HiddenField{8, 1}));
    // A closed routing has no live value at all, which differs from a live route of none.
    EXPECT_EQ(closed.live(), std::nullopt);
}

TEST_F(CadenceRoutingTest, DropForgetsTheFieldAndStartsLearningAgain)
{
    CadenceRouting geared(CadenceWatch(5s, 30), learner, 5s, FixedGear::make(50, 14));
    // Stands in for a learned route. The 40 s differ from the starting 5 s, so the check below can
    // see that drop sets the verdict time back.
    geared.withState([](State &s) {
        s.route = CadenceRoute::undeclared;
        s.field = HiddenField{6, 1};
        s.nextVerdict = 40s;
        s.drop();
    });
    EXPECT_EQ(geared.live(), (CadenceRouting::Live{CadenceRoute::gear, std::nullopt}));
    geared.withState([](const State &s) {
        EXPECT_TRUE(s.forgotField);
        EXPECT_EQ(s.nextVerdict, 5s);
        // Guards the dereference on the next line. The macro leaves by a plain return, so this
        // lambda has to return void.
        ASSERT_TRUE(s.learner);
        EXPECT_EQ(s.learner->pedalled(), 0s);
    });
    set([](State &s) { s.drop(); });
    EXPECT_EQ(routing.live()->route, CadenceRoute::none);
}

TEST(CadenceTrackerTest, PublishesCadenceAndZeroOnceTheCrankStands)
{
    struct Sample {
        std::uint16_t revolutions;
        std::uint16_t time;
        runtime::Duration at;
        std::optional<double> expected;
    };
    struct Row {
        std::string name;
        std::vector<Sample> samples;
    };
    const std::optional<double> none;
    // Event times run at 1024 to the second: from {10, 1024} to {11, 2048} is one turn in one
    // second, 60 rpm. The last change came at 1 s, so with a 3 s limit the crank counts as
    // standing from 4 s. In the restart row the counters change again at 2 s, which moves the zero
    // to 5 s.
    const Row rows[] = {
        {"a crank that stops and starts again",
         {{10, 1024, 0s, none},
          {11, 2048, 1s, 60},
          {11, 2048, 2s, none},
          {11, 2048, 4s, 0},
          {11, 2048, 5s, 0},
          {12, 3072, 6s, 60}}},
        {"the first sample never gives a cadence", {{500, 9000, 0s, none}, {500, 9000, 10s, 0}}},
        {"a new count with an unchanged event time never gives anything",
         {{10, 1024, 0s, none}, {11, 1024, 1s, none}, {12, 1024, 2s, none}, {13, 1024, 9s, none}}},
        {"a counter restart starts the stop clock again",
         {{10, 1024, 0s, none}, {11, 2048, 1s, 60}, {0, 500, 2s, none}, {0, 500, 4s, none}, {0, 500, 5s, 0}}},
    };
    for (const auto &row : rows) {
        CadenceTracker tracker(3s);
        for (const auto &s : row.samples)
            EXPECT_EQ(tracker.step(s.revolutions, s.time, at(s.at)), s.expected)
                << row.name << " at " << s.at.count();
    }
}

} // namespace
} // namespace taldo::ble
