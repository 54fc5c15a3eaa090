/*
 * Pins down the conversion between a workout structure and the rows an editor works on, in both
 * directions. Building rows from a structure gives them fresh identities, and going back drops
 * those identities again, so content is compared after a round trip and ids are checked on their
 * own. The remaining tests cover rows that lose something on the way back, copying a row, and the
 * step a new row starts with.
 */
#include "app/models/EditableItem.h"

#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

#include <set>

namespace taldo::app {
namespace {

using core::LocalItem;
using core::LocalStep;
using core::LocalStructure;
using core::WorkoutText::parse;

LocalStep seconds(double s) { return {.kind = core::StepKind::work, .duration_s = s}; }

TEST(EditableItem, RoundTrips)
{
    const LocalStructure rows[] = {
        {},
        parse("10' 55-65% warmup"),
        parse("10' 50%\n3x (\n30\" 120%\n90\" 60% @95rpm\n)\n8' rampa 60-95%\n5' libre"),
        LocalStructure{{LocalItem::repeat(2, {seconds(1)}), LocalItem::repeat(0, {})}},
    };
    // The empty structure and a repeat of zero times without steps are among the rows, so neither
    // may be dropped or normalised on the way.
    for (const auto &structure : rows) {
        const auto items = EditableItem::items(structure);
        // This has to stop the test, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(items.size(), structure.items.size());
        EXPECT_EQ(EditableItem::structure(items), structure);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].times.has_value(), structure.items[i].isRepeat());
    }
}

TEST(EditableItem, EveryRowGetsAnIdentityOfItsOwn)
{
    const auto structure = parse("10' 50%\n3x (\n30\" 120%\n90\" 60%\n)");
    const auto a = EditableItem::items(structure);
    const auto b = EditableItem::items(structure);
    std::set<core::Uuid> ids;
    for (const auto *items : {&a, &b})
        for (const auto &item : *items) {
            ids.insert(item.id);
            for (const auto &step : item.steps)
                ids.insert(step.id);
        }
    // One conversion gives two rows (the 50% step and the repeat) and three steps (one in the
    // plain row, two in the repeat), five ids in all; two conversions make ten. Any id shared
    // between rows, steps or calls would make the set smaller.
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_NE(a, b); // same structure, new rows
}

TEST(EditableItem, PlainItemsGiveTheirFirstStepOnly)
{
    EditableItem two{core::Uuid::random(), std::nullopt, {EditableItem::newStep(seconds(1)), EditableItem::newStep(seconds(2))}};
    EditableItem none{core::Uuid::random(), std::nullopt, {}};
    EditableItem emptyRepeat{core::Uuid::random(), 4, {}};
    // A row without a repeat count gives at most one step: `two` becomes its 1 s step and `none`
    // disappears. `emptyRepeat` has a count, so it survives even with no steps.
    EXPECT_EQ(EditableItem::structure({two, none, emptyRepeat}),
              (LocalStructure{{LocalItem::step(seconds(1)), LocalItem::repeat(4, {})}}));
}

TEST(EditableItem, DuplicatedKeepsContentUnderNewIdentities)
{
    const auto repeat = EditableItem::repeat(5, {seconds(1), seconds(2), seconds(3)});
    const auto copy = repeat.duplicated();
    EXPECT_NE(copy.id, repeat.id);
    EXPECT_EQ(copy.times, 5);
    ASSERT_EQ(copy.steps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.steps[i].step, repeat.steps[i].step);
        // Each copied step is held against all the original ones, so ids that were merely shuffled
        // would fail too.
        for (const auto &original : repeat.steps)
            EXPECT_NE(copy.steps[i].id, original.id);
    }
}

TEST(EditableItem, DefaultStep)
{
    const LocalStep expected{.kind = core::StepKind::work,
                             .duration_s = 300,
                             .target = core::Target{core::TargetType::power, 70, 75, "pct_ftp"}};
    EXPECT_EQ(EditableItem::defaultStep(), expected);
}

} // namespace
} // namespace taldo::app
