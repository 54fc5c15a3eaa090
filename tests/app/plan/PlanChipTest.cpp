/*
 * Checks which chips a planned entry shows, in which order, and what each one says. A table feeds
 * one entry per row through the chip rules, with the offline flag given separately by the caller.
 * A second table fixes the text and tone of the chips.
 */
#include "app/models/PlanChip.h"

#include "PlanFixtures.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using Chips = std::vector<PlanChip::Value>;

// One row of the table: the entry's fields that decide its chips, the caller's offline flag, and
// the expected chips in order.
struct ChipCase {
    const char *name;
    bool key;
    std::optional<std::string> protocolId;
    std::optional<std::string> planKind;
    std::string source;
    bool editable;
    bool structured;
    bool offline;
    Chips expected;
};

TEST(PlanChip, ChipsInTheirOrderEachAtMostOnce)
{
    // Rows come in near pairs that differ in one condition, to show that it is needed. A protocol
    // id or the kind "test" gives the test chip, and both together still give one. The own chip
    // needs source "taldo" and an editable entry; the offline chip needs a structure and the
    // caller's flag.
    const ChipCase cases[] = {
        {"nothing", false, {}, {}, "other", false, false, false, {}},
        {"key first", true, {}, {}, "tp", false, true, true, {PlanChip::key, PlanChip::tp, PlanChip::offline}},
        {"protocol and test kind give one test", false, "ftp20", "test", "taldo", false, false, false,
         {PlanChip::test}},
        {"plan kind test alone", false, {}, "test", "taldo", true, false, false, {PlanChip::test, PlanChip::own}},
        {"plan kind compared exactly", false, {}, "Test", "taldo", false, false, false, {}},
        {"tp never own", false, {}, {}, "tp", true, false, false, {PlanChip::tp}},
        {"own needs editable", false, {}, {}, "taldo", false, false, false, {}},
        {"source compared exactly", false, {}, {}, "TP", true, false, false, {}},
        {"offline needs a structure", false, {}, {}, "taldo", false, false, true, {}},
        {"offline needs the caller's word", false, {}, {}, "taldo", false, true, false, {}},
        {"all", true, "p", {}, "taldo", true, true, true,
         {PlanChip::key, PlanChip::test, PlanChip::own, PlanChip::offline}},
    };
    for (const auto &c : cases) {
        // Adds the row's name to a failure, since the comparison alone would not tell which case
        // broke.
        SCOPED_TRACE(c.name);
        auto p = planned("a", "2024-03-13");
        p.key = c.key;
        p.protocol_id = c.protocolId;
        p.plan_kind = c.planKind;
        p.source = c.source;
        p.editable = c.editable;
        p.structured = c.structured;
        EXPECT_EQ(PlanChip::chips(p, c.offline), c.expected);
    }
}

TEST(PlanChip, TextsAndTones)
{
    using design::ChipTone;
    const std::tuple<PlanChip::Value, const char *, ChipTone> rows[] = {
        {PlanChip::key, "clave", ChipTone::accent},   {PlanChip::test, "test", ChipTone::accent},
        {PlanChip::tp, "TP", ChipTone::neutral},       {PlanChip::own, "propia", ChipTone::neutral},
        {PlanChip::offline, "sin conexión", ChipTone::good},
    };
    for (const auto &[chip, text, tone] : rows) {
        EXPECT_EQ(PlanChip::text(chip), text);
        EXPECT_EQ(PlanChip::tone(chip), tone) << text;
    }
}

} // namespace
} // namespace taldo::app::test
