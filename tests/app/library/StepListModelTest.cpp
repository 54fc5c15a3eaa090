/*
 * Drives the Qt list model that puts a draft's steps on screen: values are read through roles, and
 * edits go in as text or picker indexes addressed by item id and step id. An edit passes through
 * the model to the draft, which validates it, and the new state comes back through the roles and
 * errorText. The edits tested for signals announce themselves as changed data, while adding a row
 * resets the model. A repeat row carries a nested model for its own steps, whose rows answer the
 * same roles.
 */
#include "app/screens/library/StepListModel.h"

#include "app/models/WorkoutDraft.h"
#include "app/screens/library/RepeatStepsModel.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using core::WorkoutText::parse;
using Mode = core::WorkoutEditorState::Mode;
using M = StepListModel;

// Counts the model's resets and data changes so a test can tell an edit in place from a rebuilt
// list.
struct ModelFixture : ::testing::Test {
    runtime::ManualClock clock;
    std::unique_ptr<WorkoutDraft> draft;
    StepListModel model;
    int resets = 0;
    int changes = 0;

    void SetUp() override
    {
        // Numbers are written and read in the default locale, so it is fixed before expecting
        // texts such as "55".
        QLocale::setDefault(QLocale::c());
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++changes; });
    }
    void TearDown() override
    {
        // Detaches the model while the draft is still alive.
        model.setDraft(nullptr);
        // The default locale is global to the process, and one test switches it to Spanish;
        // without this the change would reach later tests.
        QLocale::setDefault(QLocale::c());
    }
    void open(std::string_view text)
    {
        core::LibraryWorkout w;
        w.structure = parse(text);
        draft = std::make_unique<WorkoutDraft>(w, w, clock);
        draft->setMode(Mode::steps);
        model.setDraft(draft.get());
        // Attaching the draft sends signals of its own. Zeroing the counters afterwards leaves the
        // ones a test causes.
        resets = changes = 0;
    }
    QVariant at(int row, int role) const { return model.data(model.index(row), role); }
    // Edits name their row by id and not by position, so tests read the ids back from the model
    // before calling.
    QString item(int row) const { return at(row, M::ItemIdRole).toString(); }
    QString step(int row) const { return at(row, M::StepIdRole).toString(); }
    // The last valid structure, which lags behind the rows while they hold an error.
    core::LocalStructure structure() const { return draft->workout().structure; }
};

TEST_F(ModelFixture, RowsShowTheStepForm)
{
    open("10' 55-65% warmup\n2x (\n1' 300w\n1' 100w @85-95rpm\n)\n2km 60%");
    ASSERT_EQ(model.rowCount(), 3);
    // Picker roles are positions in the form's lists: kind 0 is the warmup, target choice 1 is
    // power, unit 0 is % FTP.
    EXPECT_EQ(at(0, M::KindIndexRole), 0);
    EXPECT_EQ(at(0, M::DurationTextRole), "10'");
    EXPECT_EQ(at(0, M::SecondsTextRole), "600");
    EXPECT_EQ(at(0, M::TargetChoiceRole), 1);
    EXPECT_EQ(at(0, M::UnitLabelsRole).toStringList(), (QStringList{"% FTP", "W"}));
    EXPECT_EQ(at(0, M::UnitIndexRole), 0);
    EXPECT_EQ(at(0, M::LoTextRole), "55");
    EXPECT_EQ(at(0, M::IsRepeatRole), false);
    EXPECT_EQ(at(0, M::CanMoveUpRole), false);
    EXPECT_EQ(at(0, M::CanDeleteRole), true);
    EXPECT_EQ(at(1, M::IsRepeatRole), true);
    EXPECT_EQ(at(1, M::TimesRole), 2);
    EXPECT_EQ(at(2, M::HasDistanceRole), true);
    EXPECT_EQ(at(2, M::MetersTextRole), "2000");
    EXPECT_EQ(at(2, M::DurationTextRole), "5'"); // an open duration shows 300 s
    EXPECT_EQ(at(2, M::CanMoveDownRole), false);

    // The nested model travels in a variant as a plain QObject pointer, so it has to be cast back
    // before its rows can be read.
    auto *inner = qobject_cast<RepeatStepsModel *>(at(1, M::InnerRole).value<QObject *>());
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->rowCount(), 2);
    const auto innerAt = [&](int row, int role) { return inner->data(inner->index(row), role); };
    EXPECT_EQ(innerAt(0, M::UnitIndexRole), 1);
    // Moves are offered within the repeat: its first step cannot go up, though the repeat itself
    // is the second row of the list.
    EXPECT_EQ(innerAt(0, M::CanMoveUpRole), false);
    EXPECT_EQ(innerAt(0, M::CanMoveDownRole), true);
    EXPECT_EQ(innerAt(1, M::HasCadenceRole), true);
    EXPECT_EQ(innerAt(1, M::CadenceHiTextRole), "95");
    // Inner rows report the repeat's id as their item id. An edit to an inner step needs both: the
    // item id finds the repeat and the step id the step in it.
    EXPECT_EQ(innerAt(1, M::ItemIdRole), item(1));
}

// A view reads a repeat's steps when its row comes: they are there then.
TEST_F(ModelFixture, RepeatStepsAreReadyWhenTheRowsCome)
{
    int readyRepeats = 0;
    // Reads the rows from inside the reset signal, as a view does, so a nested model created after
    // the signal would not be counted.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            if (at(row, M::IsRepeatRole).toBool() && at(row, M::InnerRole).value<QObject *>())
                ++readyRepeats;
    });
    open("10' 60%\n3x (8' 88% / 3' 55%)\n5' libre");
    EXPECT_EQ(readyRepeats, 1);

    // A repeat added later, too.
    readyRepeats = 0;
    model.addRepeat();
    ASSERT_EQ(model.rowCount(), 4);
    // Two in one pass: the repeat that was there and the new one.
    EXPECT_EQ(readyRepeats, 2);
}

TEST_F(ModelFixture, EditsKeepTheRowsInPlace)
{
    open("10' 200w\n2x (\n1' 300w\n1' 100w\n)");
    // Kept to check below that edits leave the nested model object in place for whoever holds it.
    auto *inner = at(1, M::InnerRole).value<QObject *>();
    EXPECT_TRUE(model.setDurationText(item(0), step(0), "1:30"));
    EXPECT_EQ(at(0, M::SecondsTextRole), "90");
    EXPECT_EQ(at(0, M::DurationTextRole), "1'30\"");
    // A reset would make a view rebuild its rows and could cost the user the field being typed in,
    // so an edit has to arrive as a single data change.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(structure(), parse("90\" 200w\n2x (\n1' 300w\n1' 100w\n)"));

    // The duration field turns these down itself, including zero and negative times, and returns
    // false.
    for (const char *refused : {"1,5", "0", "-1", "5m", ""})
        EXPECT_FALSE(model.setDurationText(item(0), step(0), refused)) << refused;
    // A well-formed number can still be refused: 1e300 is far too large for a count of seconds.
    EXPECT_FALSE(model.setNumber(item(0), step(0), "seconds", "1e300"));
    EXPECT_FALSE(model.setNumber(item(0), step(0), "seconds", "x"));
    EXPECT_TRUE(model.setNumber(item(0), step(0), "seconds", "-5")); // the validator judges it
    EXPECT_TRUE(draft->editor().stepsError);
    // The first letter equals its own upper case, so the message is shown capitalised.
    EXPECT_EQ(model.errorText().left(1), model.errorText().left(1).toUpper());
    EXPECT_TRUE(model.setNumber(item(0), step(0), "seconds", "120"));
    EXPECT_EQ(at(0, M::DurationTextRole), "2'");
    EXPECT_EQ(model.errorText(), "");

    EXPECT_EQ(at(1, M::InnerRole).value<QObject *>(), inner);
    EXPECT_EQ(resets, 0);
}

TEST_F(ModelFixture, NumbersFollowTheLocale)
{
    // Set before the draft opens, so that the decimal comma applies to both the texts shown and
    // the numbers typed.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    open("10' 55.5-65%");
    EXPECT_EQ(at(0, M::LoTextRole), "55,5");
    EXPECT_TRUE(model.setNumber(item(0), step(0), "hi", "70,5"));
    EXPECT_FALSE(model.setNumber(item(0), step(0), "hi", "nan"));
    EXPECT_EQ(draft->workout().structure.items[0].asStep()->target->hi, 70.5);
    // One and a half minutes, 1.5 x 60 = 90 s.
    EXPECT_TRUE(model.setDurationText(item(0), step(0), "1.5")); // the duration's point is "." anyway
    EXPECT_EQ(at(0, M::SecondsTextRole), "90");
}

TEST_F(ModelFixture, TargetRampAndCadence)
{
    open("10' 55-65%");
    // The ramp starts from the target, 55 to 65. Moving its start to 80 leaves it running down to
    // 65, and the range fields show the sorted pair, 65 and 80.
    model.setRamp(item(0), step(0), true);
    EXPECT_EQ(at(0, M::HasRampRole), true);
    EXPECT_TRUE(model.setNumber(item(0), step(0), "from", "80"));
    EXPECT_EQ(at(0, M::LoTextRole), "65");
    EXPECT_EQ(at(0, M::HiTextRole), "80");
    // Choice 2 is heart rate. It drops the ramp, hides the toggle and swaps in its own units, so
    // the unit index 2 set below means "bpm".
    model.setTargetChoice(item(0), step(0), 2);
    EXPECT_EQ(at(0, M::HasRampRole), false);
    EXPECT_EQ(at(0, M::ShowRampToggleRole), false);
    EXPECT_EQ(at(0, M::UnitLabelsRole).toStringList(), (QStringList{"% LTHR", "% FC máx.", "lpm"}));
    model.setUnit(item(0), step(0), 2);
    EXPECT_EQ(draft->workout().structure.items[0].asStep()->target->unit, "bpm");
    model.setCadence(item(0), step(0), true);
    EXPECT_EQ(at(0, M::CadenceLoTextRole), "85");
    model.setText(item(0), step(0), "name", "Bloque");
    model.setKind(item(0), step(0), 4);
    // Refers into the draft's own structure, so it is read before the next edit.
    const auto &s = *draft->workout().structure.items[0].asStep();
    EXPECT_EQ(s.name, "Bloque");
    EXPECT_EQ(s.kind, core::StepKind::free);
    model.setTargetChoice(item(0), step(0), 0);
    EXPECT_EQ(at(0, M::HasTargetRole), false);
    EXPECT_EQ(at(0, M::ShowUnitPickerRole), false);
}

TEST_F(ModelFixture, ListOperations)
{
    open("1' 100w");
    model.addRepeat();
    // Adding a row changes the shape of the list and is announced as a reset.
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(at(1, M::TimesRole), 3);
    model.addStepToRepeat(item(1));
    EXPECT_EQ(structure(), parse("1' 100w\n3x (\n1' 105-110%\n5' 50-55% rest\n5' 70-75%\n)"));

    // Typed counts are kept even when out of range, with an error on the draft; text that is not a
    // whole number is refused.
    EXPECT_TRUE(model.setCountText(item(1), "150"));
    EXPECT_EQ(at(1, M::TimesTextRole), "150");
    EXPECT_TRUE(draft->editor().stepsError);
    EXPECT_FALSE(model.setCountText(item(1), "2.5"));
    model.setCount(item(1), 0); // the stepper stays within 1 to 100
    EXPECT_EQ(at(1, M::TimesRole), 1);
    EXPECT_EQ(model.errorText(), "");

    // Fetched after the rows were added. Its row 2 is the step just appended to the repeat, which
    // the next action moves above the rest.
    auto *inner = qobject_cast<RepeatStepsModel *>(at(1, M::InnerRole).value<QObject *>());
    const auto innerStep = inner->data(inner->index(2), M::StepIdRole).toString();
    // With a step id the action applies inside the repeat; with an empty one it applies to the row
    // itself.
    model.act(item(1), innerStep, "moveUp");
    EXPECT_EQ(structure(), parse("1' 100w\n1x (\n1' 105-110%\n5' 70-75%\n5' 50-55% rest\n)"));
    model.act(item(0), {}, "moveUp"); // not offered to the first row
    model.act(item(1), {}, "moveUp");
    EXPECT_EQ(structure(), parse("1x (\n1' 105-110%\n5' 70-75%\n5' 50-55% rest\n)\n1' 100w"));
    // After the move, row 1 is the plain step. Deleting it leaves the repeat alone, so the next
    // delete is not offered and does nothing.
    model.act(item(1), {}, "delete");
    model.act(item(0), {}, "delete"); // the last row stays
    EXPECT_EQ(model.rowCount(), 1);
    // With two rows a delete is possible again, so the count staying at 2 below shows that unknown
    // actions and malformed ids are ignored.
    model.addStep();
    EXPECT_EQ(model.rowCount(), 2);
    model.act(item(0), {}, "bogus");
    model.act(QStringLiteral("not an id"), {}, "delete");
    EXPECT_EQ(model.rowCount(), 2);
}

} // namespace
} // namespace taldo::app
