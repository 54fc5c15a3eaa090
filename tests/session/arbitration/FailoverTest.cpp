/*
 * Checks how Failover picks the active source of each metric, and the Spanish texts FailoverCopy
 * makes from its switches. Each call to step passes the time and, for each metric, a list of
 * candidates in order of preference; it returns the switches of that tick and adds them to the
 * log. State carries over from tick to tick, such as the active source, the last ranking and how
 * long a source has been live, so the order of the calls in a test is part of the case. The last
 * test runs the whole path from SourceArbiter through Failover to the text.
 */
#include "session/Failover.h"
#include "session/FailoverCopy.h"
#include "session/SourceArbiter.h"

#include "Instants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::session {
namespace {

// Connected and with a value, but whether it really counts as live depends on the age of lastAt at
// the tick; several tests use it for a stale source.
Candidate live(std::string id, double lastAt) { return {std::move(id), true, lastAt}; }
// Connected, but has not delivered a value yet.
Candidate silent(std::string id) { return {std::move(id), true, std::nullopt}; }
// Not connected. It still carries a last value, so tests can show that a fresh one does not help.
Candidate off(std::string id, double lastAt) { return {std::move(id), false, lastAt}; }

// The position in the list is the rank, best first.
Candidates power(std::vector<Candidate> list) { return {{Metric::power, std::move(list)}}; }

std::vector<Switch> stepPower(Failover &f, double now, std::vector<Candidate> list)
{
    return f.step(now, power(std::move(list)));
}

// An empty from means there was no source before, an empty to that none is left.
Switch sw(Metric m, std::optional<std::string> from, std::optional<std::string> to, double at, Reason reason)
{
    return {m, std::move(from), std::move(to), at, reason};
}

TEST(Failover, LivenessAndOrder)
{
    // The window includes its end: at 10 a value from 7 is exactly 3 s old and counts, one from
    // 6.9 does not.
    EXPECT_TRUE(isLive(live("a", 7), 10, 3));
    EXPECT_FALSE(isLive(live("a", 6.9), 10, 3));
    EXPECT_FALSE(isLive(off("a", 10), 10, 3));
    EXPECT_FALSE(isLive(silent("a"), 10, 3));
    EXPECT_FALSE(isLive(live("a", std::nan("")), 10, 3));
    EXPECT_TRUE(isLive(live("a", 12), 10, 3)); // measured after now

    // The first list must appear in the second in the same order. New ids may stand anywhere, but
    // a swap or a missing id breaks the order.
    EXPECT_TRUE(keepsOrder({"a", "b"}, {"x", "a", "y", "b"}));
    EXPECT_FALSE(keepsOrder({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(keepsOrder({"a", "b"}, {"a"}));
    EXPECT_TRUE(keepsOrder({}, {"a"}));
}

TEST(Failover, FirstSourceLossAndReturn)
{
    Failover f;
    EXPECT_EQ(stepPower(f, 0, {live("trainer", 0)}), (std::vector{sw(Metric::power, {}, "trainer", 0, Reason::initial)}));
    EXPECT_EQ(f.log().size(), 1u);
    EXPECT_EQ(f.active(Metric::power), "trainer");
    EXPECT_EQ(f.active(Metric::hr), std::nullopt);

    // A value exactly 3 s old keeps the source; 3.5 s old loses it.
    EXPECT_TRUE(stepPower(f, 3, {live("trainer", 0), live("power", 3)}).empty());
    EXPECT_EQ(stepPower(f, 3.5, {live("trainer", 0), live("power", 3)}),
              (std::vector{sw(Metric::power, "trainer", "power", 3.5, Reason::stale)}));
    // The trainer is no help here: it is connected, but its value is 4 s old.
    EXPECT_EQ(stepPower(f, 4, {live("trainer", 0), off("power", 4)}),
              (std::vector{sw(Metric::power, "power", {}, 4, Reason::disconnected)}));
    EXPECT_EQ(f.active(Metric::power), std::nullopt);
    // Back after a loss of every source: recovered, and without any hold.
    EXPECT_EQ(stepPower(f, 5, {live("trainer", 5), live("power", 5)}),
              (std::vector{sw(Metric::power, {}, "trainer", 5, Reason::recovered)}));

    // Clears the memory along with the log: the trainer's next start is "initial" again and not
    // "recovered".
    f.reset();
    EXPECT_TRUE(f.log().empty());
    EXPECT_EQ(stepPower(f, 6, {live("trainer", 6)}), (std::vector{sw(Metric::power, {}, "trainer", 6, Reason::initial)}));
}

TEST(Failover, DisconnectedEvenWhenFreshOrMissing)
{
    Failover f;
    stepPower(f, 0, {live("trainer", 0), live("power", 0)});
    // The trainer's value is from this very second, yet the lost connection decides.
    EXPECT_EQ(stepPower(f, 1, {off("trainer", 1), live("power", 1)}),
              (std::vector{sw(Metric::power, "trainer", "power", 1, Reason::disconnected)}));
    stepPower(f, 2, {live("trainer", 2), live("power", 2)});
    // An id missing from the list counts as disconnected. The shorter list also breaks the
    // ranking, but the reason given is the loss, and the trainer steps in without completing its
    // hold.
    EXPECT_EQ(stepPower(f, 3, {live("trainer", 3)}),
              (std::vector{sw(Metric::power, "power", "trainer", 3, Reason::disconnected)}));
    // No candidates and no active source: no switch, and the state is kept.
    Failover empty;
    // Two kinds of nothing: no metric at all, then a metric whose list is empty.
    EXPECT_TRUE(empty.step(0, {}).empty());
    EXPECT_TRUE(empty.step(1, power({})).empty());
}

TEST(Failover, BetterSourceReturnsAfterTheHold)
{
    Failover f;
    stepPower(f, 0, {live("trainer", 0), live("power", 0)});
    stepPower(f, 1, {off("trainer", 0), live("power", 1)}); // to the meter
    // The trainer is live again from 2, so its 10 s hold ends at 12. Ticks 2 to 11 must not
    // switch, although it ranks first.
    for (double t = 2; t < 12; ++t)
        EXPECT_TRUE(stepPower(f, t, {live("trainer", t), live("power", t)}).empty()) << t;
    EXPECT_EQ(stepPower(f, 12, {live("trainer", 12), live("power", 12)}),
              (std::vector{sw(Metric::power, "power", "trainer", 12, Reason::recovered)}));

    // A source never active before is "added"; a stale tick restarts its hold.
    Failover g;
    stepPower(g, 0, {live("power", 0)});
    stepPower(g, 1, {live("trainer", 1), live("power", 1)}); // inserted: the order is kept
    // The trainer's value is 3.5 s old here, which cancels the hold begun at 1. It starts anew at
    // 6 and ends at 16; without the restart the switch would come at 11.
    EXPECT_TRUE(stepPower(g, 5, {live("trainer", 1.5), live("power", 5)}).empty()); // stale trainer
    for (double t = 6; t < 16; ++t)
        EXPECT_TRUE(stepPower(g, t, {live("trainer", t), live("power", t)}).empty()) << t;
    EXPECT_EQ(stepPower(g, 16, {live("trainer", 16), live("power", 16)}),
              (std::vector{sw(Metric::power, "power", "trainer", 16, Reason::added)}));
}

TEST(Failover, LongerHeldLowerRankMayWin)
{
    Failover f;
    stepPower(f, 0, {live("c", 0)});
    // Here b starts its hold at 1, while a has no value yet and starts only at 8. At 11, b has
    // been live for 10 s and a for 3 s, so b replaces c although a ranks higher.
    stepPower(f, 1, {silent("a"), live("b", 1), live("c", 1)});
    stepPower(f, 8, {live("a", 8), live("b", 8), live("c", 8)});
    EXPECT_EQ(stepPower(f, 11, {live("a", 11), live("b", 11), live("c", 11)}),
              (std::vector{sw(Metric::power, "c", "b", 11, Reason::added)}));
}

TEST(Failover, ChangedRankingSwitchesAtOnce)
{
    Failover f;
    stepPower(f, 0, {live("a", 0), live("b", 0)});
    EXPECT_EQ(f.active(Metric::power), "a");
    // Both are live and a is still healthy; only the order was swapped. The user's new order takes
    // effect without a hold.
    EXPECT_EQ(stepPower(f, 1, {live("b", 1), live("a", 1)}),
              (std::vector{sw(Metric::power, "a", "b", 1, Reason::preference)}));
    // An id removed also changes the ranking.
    Failover g;
    // Removing x turns x, a, b into a, b. That is why a, live only since this tick, takes over
    // from b at once; with an unchanged list it would have to wait for its hold.
    stepPower(g, 0, {silent("x"), silent("a"), live("b", 0)});
    EXPECT_EQ(stepPower(g, 1, {live("a", 1), live("b", 1)}),
              (std::vector{sw(Metric::power, "b", "a", 1, Reason::preference)}));
}

TEST(Failover, ReplacementIgnoresHoldWhenActiveGoesStale)
{
    Failover f;
    stepPower(f, 0, {live("power", 0)});
    stepPower(f, 1, {live("trainer", 1), live("power", 1)});
    // The trainer has been live for 4 s only, but the active meter is stale.
    EXPECT_EQ(stepPower(f, 5, {live("trainer", 5), live("power", 1)}),
              (std::vector{sw(Metric::power, "power", "trainer", 5, Reason::stale)}));
}

TEST(Failover, CustomWindowsAndMissingMetrics)
{
    FailoverParams params;
    // Names power only, which leaves the other metrics on their defaults.
    params.stale_s = {{Metric::power, 1}};
    params.hold_s = 2;
    Failover f(params);
    const auto sw1 = f.step(0, {{Metric::power, {live("p", 0)}}, {Metric::hr, {live("h", 0)}}});
    EXPECT_EQ(sw1, (std::vector{sw(Metric::power, {}, "p", 0, Reason::initial), sw(Metric::hr, {}, "h", 0, Reason::initial)}));
    // hr keeps its default 5 s window, power uses 1 s.
    const auto sw2 = f.step(4.5, {{Metric::power, {live("p", 3)}}, {Metric::hr, {live("h", 0)}}});
    // The power value is 1.5 s old against a window of 1 s, while the heart rate is 4.5 s old
    // against 5 s, so only power is lost.
    EXPECT_EQ(sw2, (std::vector{sw(Metric::power, "p", {}, 4.5, Reason::stale)}));
}

// Stands in for the caller's naming of sources: the copy code gets ids and asks this function for
// the words to show.
std::string word(const std::string &id)
{
    if (id == "trainer")
        return "revavez";
    if (id == "power")
        return "medidor";
    return "pulso " + id;
}

TEST(FailoverCopy, SwitchTexts)
{
    // An empty text means the switch is not worth telling: a first source, or an arrival without a
    // new source. When the lost source is unknown, the word "fuente" takes its place.
    const struct {
        Switch s;
        std::optional<std::string> text;
    } cases[] = {
        {sw(Metric::power, {}, "trainer", 0, Reason::initial), std::nullopt},
        {sw(Metric::cadence, {}, "trainer", 0, Reason::recovered), "Cadencia: revavez de nuevo"},
        {sw(Metric::hr, "a", "b", 0, Reason::added), "FC: pulso b"},
        {sw(Metric::power, "trainer", "power", 0, Reason::preference), "Potencia: medidor (tu orden)"},
        {sw(Metric::power, "trainer", "power", 0, Reason::stale), "Potencia: medidor (revavez sin datos)"},
        {sw(Metric::power, "trainer", {}, 0, Reason::disconnected), "Potencia: sin fuente (revavez desconectado)"},
        {sw(Metric::speed, {}, {}, 0, Reason::stale), "Velocidad: sin fuente (fuente sin datos)"},
        {sw(Metric::power, "trainer", {}, 0, Reason::added), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FailoverCopy::switchText(c.s, word), c.text) << core::toString(c.s.reason);

    // Groups by lost source: the group met last stands first, single lines after.
    const std::vector<Switch> tick{
        sw(Metric::power, "trainer", "power", 1, Reason::disconnected),
        sw(Metric::cadence, "x", "trainer", 1, Reason::added),
        sw(Metric::hr, "a", {}, 1, Reason::stale),
        sw(Metric::speed, "trainer", {}, 1, Reason::disconnected),
        sw(Metric::cadence, "trainer", {}, 1, Reason::disconnected),
    };
    // The trainer's group is met first and the group of "a" second, so "a" leads. The trainer's
    // reason is written once, after its last line. Its lost speed is left out, and the added
    // cadence, which lost nothing, closes the text.
    EXPECT_EQ(FailoverCopy::switchesText(tick, word),
              "FC: sin fuente (pulso a sin datos) · Potencia: medidor · Cadencia: sin fuente (revavez desconectado) · "
              "Cadencia: revavez");
    // A lost speed is silent by itself too, so no empty message comes out.
    EXPECT_EQ(FailoverCopy::switchesText({sw(Metric::speed, "trainer", {}, 1, Reason::disconnected)}, word), std::nullopt);
    EXPECT_EQ(FailoverCopy::switchesText({sw(Metric::power, {}, "trainer", 0, Reason::initial),
                                          sw(Metric::cadence, {}, "trainer", 0, Reason::initial)},
                                         word),
              std::nullopt);
}

// A minute of a ride with a trainer and one power meter, fed through the
// arbiter as the session does: the trainer drops at 20 s and the meter takes
// power, nothing takes cadence; the trainer is back at 30 s, misses one tick
// at 37 s and takes power again after 10 s of uninterrupted life.
TEST(Failover, ReplayOfAMinute)
{
    using ble::DeviceStatus;
    using ble::SensorField;
    using ble::SensorSlot;
    using testing::at;

    // Time zero is the arbiter's origin, so seconds() gives t and the log can be compared in whole
    // seconds.
    SourceArbiter arbiter(3, at(0));
    Failover failover;
    std::vector<std::pair<double, std::string>> toasts;
    arbiter.setStatus(SensorSlot::trainer, DeviceStatus::connected);
    arbiter.setStatus(SensorSlot::power, DeviceStatus::connected);
    for (int t = 0; t < 60; ++t) {
        // The status changes before the candidates are read, so the switch falls in the same tick,
        // 20, and not one later.
        if (t == 20)
            arbiter.setStatus(SensorSlot::trainer, DeviceStatus::lost);
        if (t == 30)
            arbiter.setStatus(SensorSlot::trainer, DeviceStatus::connected);
        // After the return the trainer's last value before the gap is from 33. At 36 it is 3 s old
        // and still counts, at 37 it is 4 s old and stale; values resume at 38.
        const bool trainerSends = (t < 20 || t >= 30) && (t <= 33 || t >= 38);
        if (trainerSends) {
            arbiter.update(SensorSlot::trainer, SensorField::power_w, 200, at(t));
            arbiter.update(SensorSlot::trainer, SensorField::cadence_rpm, 90, at(t));
        }
        // The meter sends power in each tick but never cadence, so a trainer loss leaves cadence
        // without any source.
        arbiter.update(SensorSlot::power, SensorField::power_w, 205, at(t));
        const auto candidates =
            arbiter.candidates(at(t), arbiter.knownSlots(), Primary::none, PowerSource::trainer, std::nullopt);
        const auto switches = failover.step(arbiter.seconds(at(t)), candidates);
        if (auto text = FailoverCopy::switchesText(switches, word))
            toasts.emplace_back(t, *text);
    }

    // Cadence comes back at once at 30 and 38, because nothing else is active. Power has the
    // meter, so the trainer must complete its hold; the gap at 37 restarts it, and 38 + 10 gives
    // 48 instead of 40.
    const std::vector<Switch> expectedLog{
        sw(Metric::power, {}, "trainer", 0, Reason::initial),
        sw(Metric::cadence, {}, "trainer", 0, Reason::initial),
        sw(Metric::power, "trainer", "power", 20, Reason::disconnected),
        sw(Metric::cadence, "trainer", {}, 20, Reason::disconnected),
        sw(Metric::cadence, {}, "trainer", 30, Reason::recovered),
        sw(Metric::cadence, "trainer", {}, 37, Reason::stale),
        sw(Metric::cadence, {}, "trainer", 38, Reason::recovered),
        sw(Metric::power, "power", "trainer", 48, Reason::recovered),
    };
    EXPECT_EQ(failover.log(), expectedLog);
    // Eight switches make five messages: the two first sources at 0 are silent, and the two losses
    // at 20 share one line.
    const std::vector<std::pair<double, std::string>> expectedToasts{
        {20, "Potencia: medidor · Cadencia: sin fuente (revavez desconectado)"},
        {30, "Cadencia: revavez de nuevo"},
        {37, "Cadencia: sin fuente (revavez sin datos)"},
        {38, "Cadencia: revavez de nuevo"},
        {48, "Potencia: revavez de nuevo"},
    };
    EXPECT_EQ(toasts, expectedToasts);
}

} // namespace
} // namespace taldo::session
