// The finish question takes the keyboard: its first answer is focused and
// tells the screen reader the question, Tab goes through its answers first,
// and going back to riding (Escape, "Seguir", "Cancelar") gives the focus
// back to where it was. A held key never runs on into the discard
// question's "Descartar".

#include "RideScreenFixture.h"
#include "app/screens/workout/WorkoutViewState.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace taldo::app::test {

namespace {

using FinishQuestion = taldo::app::test::RideScreenFixture;
using QuestionState = taldo::app::Confirm;

// The ride button titled `title` (any letter case: the bar shows its
// titles in capitals) under `root`.
QQuickItem *rideButton(QQuickItem *root, const QString &title)
{
    if (root->inherits("QQuickAbstractButton") && root->isVisible() &&
        root->property("title").toString().compare(title, Qt::CaseInsensitive) == 0)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = rideButton(child, title))
            return found;
    return nullptr;
}

QString focusedTitle(QQuickWindow &window)
{
    QQuickItem *focused = window.activeFocusItem();
    return focused ? focused->property("title").toString().toUpper() : QStringLiteral("(nothing)");
}

// What the screen reader is given of an item: its role and its name, and
// its description.
struct Spoken {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
};
Spoken spokenOf(QQuickItem *item)
{
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!face)
        return {};
    return {face->role(), face->text(QAccessible::Name), face->text(QAccessible::Description)};
}

} // namespace

TEST_F(FinishQuestion, TakesTheKeyboardAndGivesItBack)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    rolling(app, view);
    QQuickWindow &window = page->view();

    QQuickItem *finish = rideButton(shownContent(), QStringLiteral("Terminar"));
    ASSERT_TRUE(finish);
    finish->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(view.confirm(), QuestionState::finish);
    QCoreApplication::processEvents();

    // The first answer has the keyboard, and with it the question.
    EXPECT_EQ(focusedTitle(window), QStringLiteral("TERMINAR Y GUARDAR"));
    EXPECT_TRUE(window.activeFocusItem() && window.activeFocusItem()->property("visualFocus").toBool())
        << "its focus ring shows";
    const Spoken answer = spokenOf(window.activeFocusItem());
    EXPECT_EQ(answer.role, QAccessible::Button);
    EXPECT_EQ(answer.description, QStringLiteral("¿Terminar la sesión?"));
    const Spoken question = spokenOf(find("question"));
    EXPECT_EQ(question.role, QAccessible::AlertMessage);
    EXPECT_EQ(question.name, QStringLiteral("¿Terminar la sesión?"));

    // Tab goes through the answers, in their order.
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focusedTitle(window), QStringLiteral("DESCARTAR"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focusedTitle(window), QStringLiteral("SEGUIR"));
    press(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    EXPECT_EQ(focusedTitle(window), QStringLiteral("DESCARTAR"));

    // Escape goes on riding, and the keyboard is back on TERMINAR.
    press(Qt::Key_Escape, QStringLiteral("\x1b"));
    ASSERT_EQ(view.confirm(), QuestionState::none);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.activeFocusItem(), finish);
    EXPECT_TRUE(finish->property("visualFocus").toBool());

    // "Descartar" brings the discard question, whose first answer takes the
    // keyboard; the repeats of the Return that asked for it discard nothing.
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(view.confirm(), QuestionState::finish);
    press(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(focusedTitle(window), QStringLiteral("DESCARTAR"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(view.confirm(), QuestionState::discard);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedTitle(window), QStringLiteral("DESCARTAR"));
    EXPECT_EQ(spokenOf(window.activeFocusItem()).description,
              QStringLiteral("¿Descartar esta sesión? Se borran sus datos."));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Return, QStringLiteral("\r"), {}, true);
    EXPECT_EQ(view.confirm(), QuestionState::discard) << "a held Return discards nothing";
    EXPECT_TRUE(session->hasCore());

    // "Cancelar" goes on riding and the keyboard is back where it was first.
    press(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(focusedTitle(window), QStringLiteral("CANCELAR"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(view.confirm(), QuestionState::none);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.activeFocusItem(), finish);
    EXPECT_EQ(shown().player.status, core::PlayerStatus::running);
}

// Opened by its key from the cockpit, the question gives the keyboard back
// to the cockpit, whose keys work as before.
TEST_F(FinishQuestion, OpenedByItsKeyGivesTheKeysBackToTheCockpit)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    rolling(app, view);
    QQuickWindow &window = page->view();

    QQuickItem *keys = window.activeFocusItem();
    ASSERT_TRUE(keys && keys->objectName() == QStringLiteral("cockpitBody")) << "the cockpit has the keys";
    press(Qt::Key_Period, QString(), Qt::ControlModifier);
    ASSERT_EQ(view.confirm(), QuestionState::finish);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedTitle(window), QStringLiteral("TERMINAR Y GUARDAR"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(focusedTitle(window), QStringLiteral("SEGUIR"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(view.confirm(), QuestionState::none);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.activeFocusItem(), keys);

    press(Qt::Key_Space, QStringLiteral(" "));
    until([&] { return shown().player.status == core::PlayerStatus::paused; });
}

} // namespace taldo::app::test
