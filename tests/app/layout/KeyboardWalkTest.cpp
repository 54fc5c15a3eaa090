// The main window worked by the keyboard alone, as a person without a mouse
// works it: from the sidebar, Tab reaches every planned session's card of
// the plan's week and every ride of the results' history, each read as a
// push button named by what it shows, and Space opens it. And the plan's
// week opens with today in view.

#include "app/layout/PlantedPartition.h"
#include "app/ride/MainWindow.h"
#include "app/rideview/RideScreenFixture.h"

#include "store/RideRepository.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <set>

namespace taldo::app::test {

namespace {

class KeyboardWalk : public taldo::app::test::RideScreenFixture {
protected:
    // The plan fixture's day, 2024-03-13 11:00 in Madrid, as a guest. Each
    // test opens the window on the screen it walks.
    KeyboardWalk()
    {
        clock->setWall(core::Instant::fromUnixSeconds(1710324000));
        defaults->setValue("taldo.startAsGuest", true);
    }
    ~KeyboardWalk() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickItem *named(const QString &name) const
    {
        return taldo::app::test::findVisible(window->contentItem(),
                                             [&](QQuickItem *item) { return item->objectName() == name; });
    }
    // The visible items whose names begin with `prefix`, depth first.
    std::vector<QQuickItem *> namedFrom(const QString &prefix) const
    {
        std::vector<QQuickItem *> out;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName().startsWith(prefix))
                out.push_back(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }
    QString focusedName() const
    {
        QQuickItem *focused = window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    void tab() { press(*window, Qt::Key_Tab, QStringLiteral("\t")); }

    // From the sidebar's entry of the screen shown, the names of what Tab
    // reaches until the sidebar again, in their order.
    QStringList walkFrom(const QString &route)
    {
        QQuickItem *start = named(route);
        EXPECT_TRUE(start) << route.toStdString();
        if (!start)
            return {};
        start->forceActiveFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int i = 0; i < 200; ++i) {
            tab();
            const QString name = focusedName();
            if (name.startsWith(QStringLiteral("route-")) && i > 12)
                break;
            reached.append(name);
        }
        return reached;
    }

    // Tab from the sidebar's entry until `name` has the keyboard; whether it came.
    bool tabTo(const QString &route, const QString &name)
    {
        QQuickItem *start = named(route);
        if (!start)
            return false;
        start->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 200 && focusedName() != name; ++i)
            tab();
        return focusedName() == name;
    }

    // What the screen reader gets of the focused item.
    std::pair<QAccessible::Role, QString> spokenFocus() const
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(window->activeFocusItem());
        if (!face)
            return {QAccessible::NoRole, {}};
        return {face->role(), face->text(QAccessible::Name)};
    }

    // A finished ride of the history, ridden `hoursAgo` hours before now.
    void rodeBefore(AppModel &app, const std::string &title, double hoursAgo)
    {
        store::RideRecord ride;
        ride.id = core::Uuid::random();
        ride.state = store::RideState::savedLocal;
        ride.program.title = title;
        ride.startedAtMs = (clock->wall() - hoursAgo * 3600).unixMilliseconds();
        ride.summary.emplace();
        ride.summary->elapsed_s = 3600;
        runtime::syncWait(app.rides()->upsert(ride));
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

} // namespace

// On Plan, every planned session's card of the week comes in the Tab order
// after the week's paging links, and Space selects it for the detail pane.
TEST_F(KeyboardWalk, TabReachesEveryPlannedCardAndSpaceSelectsIt)
{
    AppModel &app = ready();
    taldo::app::test::plantLongNames(app, *clock);
    app.setRoute(Route::plan);
    window = taldo::app::test::loadMainWindow(app, *session, engine);
    ASSERT_TRUE(window);
    window->resize(1024, 680);
    until([&] { return named(QStringLiteral("card-p-umbral")) != nullptr; });

    std::set<QString> cards;
    for (QQuickItem *card : namedFrom(QStringLiteral("card-")))
        cards.insert(card->objectName().mid(5));
    ASSERT_GE(cards.size(), 3u) << "the week shows the fixture's sessions";

    const QStringList reached = walkFrom(QStringLiteral("route-plan"));
    std::set<QString> pressed;
    for (const QString &name : reached)
        if (name.startsWith(QStringLiteral("press-")))
            pressed.insert(name.mid(6));
    EXPECT_EQ(pressed, cards) << "Tab reached: " << reached.join(QStringLiteral(", ")).toStdString();
    const auto nextWeek = reached.indexOf(QStringLiteral("nextWeek"));
    const auto firstCard = reached.indexOf(QStringLiteral("press-") + *cards.begin());
    EXPECT_TRUE(nextWeek >= 0 && firstCard > nextWeek) << "the cards come after the week's paging links";

    for (const QString &id : cards) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(tabTo(QStringLiteral("route-plan"), QStringLiteral("press-") + id));
        const auto [role, name] = spokenFocus();
        EXPECT_EQ(role, QAccessible::Button);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(window->activeFocusItem()->property("visualFocus").toBool()) << "its focus ring shows";
        // The detail pane is the selected session's, and the keyboard stays
        // on its card.
        press(*window, Qt::Key_Space, QStringLiteral(" "));
        until([&] {
            QQuickItem *pane = named(QStringLiteral("detail-") + id);
            const QObject *detail = pane ? pane->property("detail").value<QObject *>() : nullptr;
            return detail && !detail->property("loading").toBool();
        });
        for (int frame = 0; frame < 5; ++frame) {
            QCoreApplication::processEvents();
            window->grabWindow();
        }
        EXPECT_EQ(focusedName(), QStringLiteral("press-") + id);
        EXPECT_TRUE(window->activeFocusItem() && window->activeFocusItem()->property("visualFocus").toBool());
    }
    // The key session's card reads as it shows.
    ASSERT_TRUE(tabTo(QStringLiteral("route-plan"), QStringLiteral("press-p-umbral")));
    EXPECT_TRUE(spokenFocus().second.startsWith(taldo::app::test::planted::keySession + ", miércoles 13, "))
        << spokenFocus().second.toStdString();
}

// On Resultados, every ride of the history comes in the Tab order, and Space
// opens it.
TEST_F(KeyboardWalk, TabReachesEveryHistoryRowAndSpaceOpensIt)
{
    AppModel &app = ready();
    rodeBefore(app, "Umbral 2x20", 30);
    rodeBefore(app, "Rodaje suave", 54);
    app.setRoute(Route::results);
    window = taldo::app::test::loadMainWindow(app, *session, engine);
    ASSERT_TRUE(window);
    window->resize(1024, 680);
    until([&] { return namedFrom(QStringLiteral("ride-")).size() == 2; });

    std::set<QString> rows;
    for (QQuickItem *row : namedFrom(QStringLiteral("ride-")))
        rows.insert(row->objectName());
    const QStringList reached = walkFrom(QStringLiteral("route-results"));
    std::set<QString> pressed;
    for (const QString &name : reached)
        if (name.startsWith(QStringLiteral("ride-")))
            pressed.insert(name);
    EXPECT_EQ(pressed, rows) << "Tab reached: " << reached.join(QStringLiteral(", ")).toStdString();

    const QString row = *rows.begin();
    ASSERT_TRUE(tabTo(QStringLiteral("route-results"), row));
    const auto [role, name] = spokenFocus();
    EXPECT_EQ(role, QAccessible::Button);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Umbral 2x20, ")) || name.startsWith(QStringLiteral("Rodaje suave, ")))
        << name.toStdString();
    press(*window, Qt::Key_Space, QStringLiteral(" "));
    until([&] { return app.selectedRideId().has_value(); });
    EXPECT_EQ(QStringLiteral("ride-") + QString::fromStdString(app.selectedRideId()->toString()), row);
}

// The plan opens on today's week with today in view, though today (a
// Sunday) lies past the strip's right edge once the days have taken the
// width their cards need, in the smallest window and the first launch's.
TEST_F(KeyboardWalk, ThePlanOpensWithTodayInView)
{
    clock->setWall(core::Instant::fromUnixSeconds(1710669600));  // Sunday 2024-03-17, 11:00 in Madrid
    AppModel &app = ready();
    taldo::app::test::plantLongNames(app, *clock);
    app.setRoute(Route::plan);
    for (const QSize size : {QSize(1024, 680), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = taldo::app::test::loadMainWindow(app, *session, engine);
        ASSERT_TRUE(window);
        window->resize(size);
        until([&] { return named(QStringLiteral("card-p-umbral")) != nullptr; });
        // Frames until the strip has its days' widths.
        for (int frame = 0; frame < 20; ++frame) {
            QCoreApplication::processEvents();
            window->grabWindow();
        }
        QQuickItem *strip = named(QStringLiteral("weekScroll"));
        QQuickItem *today = named(QStringLiteral("day-2024-03-17"));
        ASSERT_TRUE(strip && today);
        EXPECT_GT(strip->property("contentWidth").toReal(), strip->width() + 0.5) << "the week scrolls";
        const QRectF shown = today->mapRectToItem(strip, QRectF(0, 0, today->width(), today->height()));
        EXPECT_TRUE(shown.left() >= -0.5 && shown.right() <= strip->width() + 0.5)
            << "today at " << shown.left() << " to " << shown.right() << " in " << strip->width();
    }
}

} // namespace taldo::app::test
