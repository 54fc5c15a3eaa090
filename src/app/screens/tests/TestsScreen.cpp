/*
 * Connects the tests model and the app to the view: getters compute plain values on demand, and
 * viewChanged tells the view to read them again. Showing the screen, changing the app or changing
 * the athlete leads to refresh(), which does its work only while the screen is shown and an app is
 * set. Opening the sheet stores a target, and scheduleOn() consumes it. Model operations run as
 * detached tasks that hold guarded pointers to the screen and the app, and check both before they
 * start.
 */
#include "app/screens/tests/TestsScreen.h"

#include "app/screens/plan/FreshnessChip.h"
#include "app/screens/tests/MetabolicTestCard.h"
#include "app/screens/tests/TestCard.h"
#include "app/screens/tests/TestsView.h"
#include "app/support/LocalDate.h"
#include "app/support/ViewValues.h"
#include "runtime/Tasks.h"

namespace taldo::app {

TestsScreen::TestsScreen(QObject *parent) : QObject(parent)
{
    connect(&m_tests, &TestsModel::changed, this, &TestsScreen::viewChanged);
}

TestsScreen::~TestsScreen()
{
    if (m_refresh)
        m_refresh->request_stop();
}

// Setting the same app again changes nothing. For a new one, the old connections go first, then
// the new ones are made, and only then are the view and the model brought up to date.
void TestsScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    // Without this the previous app's athlete and account signals would still reach this screen.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app) {
        connect(m_app, &AppModel::athleteIdChanged, this, &TestsScreen::refresh);
        connect(m_app, &AppModel::authStateChanged, this, &TestsScreen::viewChanged);
        m_online.watch(m_app->onlineChanges(), this, [this](bool) { emit viewChanged(); });
    } else {
        m_online.stop();
    }
    emit appChanged();
    emit viewChanged();
    // Has no effect while the screen is hidden; shown() then does the first refresh.
    refresh();
}

bool TestsScreen::signedOut() const
{
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}

// A signed-out user counts as offline here even with a network. freshness() and hint() pass the
// two facts on separately instead, since their texts depend on which one holds.
bool TestsScreen::online() const { return m_app && TestsView::online(signedOut(), m_app->reachability().isOnline()); }

void TestsScreen::shown()
{
    m_shown = true;
    refresh();
}

// Clearing the flag also keeps a later change of athlete from starting a refresh until shown() is
// called again.
void TestsScreen::hidden()
{
    m_shown = false;
    if (m_refresh) {
        m_refresh->request_stop();
        m_refresh.reset();
    }
}

void TestsScreen::refresh()
{
    if (!m_app || !m_shown)
        return;
    // A stop source cannot be rearmed once stopped, so each run gets a new one and the previous
    // run is told to stop first.
    if (m_refresh)
        m_refresh->request_stop();
    m_refresh.emplace();
    runtime::detach(
        [self = QPointer<TestsScreen>(this), app = QPointer<AppModel>(m_app),
         stop = m_refresh->get_token()]() -> QCoro::Task<void> {
            // The token is read once, before the model's refresh begins.
            if (self && app && !stop.stop_requested())
                co_await self->m_tests.refresh(*app);
        },
        "tests.refresh");
}

QVariantList TestsScreen::freshness() const
{
    if (!m_app)
        return {};
    return chips(FreshnessChip::chips(signedOut(), m_app->reachability().isOnline(), m_tests.protocolsFetchedAt(),
                                         m_app->clock().wall()));
}

// An invalid QVariant reaches QML as undefined, which the view can tell from an empty text.
// message() does the same.
QVariant TestsScreen::hint() const
{
    if (!m_app)
        return {};
    const auto hint = TestsView::headerHint(signedOut(), m_app->reachability().isOnline());
    return hint ? QVariant(qs(*hint)) : QVariant();
}

QVariant TestsScreen::message() const
{
    const auto &message = m_tests.message();
    return message ? QVariant(qs(message->text)) : QVariant();
}

int TestsScreen::messageTone() const
{
    const auto &message = m_tests.message();
    // With no message the tone falls back to neutral, so the property has a value at all times.
    return static_cast<int>(bannerTone(message ? message->tone : MessageTone::neutral));
}

QVariantList TestsScreen::testCards() const
{
    QVariantList out;
    const bool isOnline = online();
    for (const auto &protocol : m_tests.protocols()) {
        // Busy is looked up by protocol id, so an operation on one protocol leaves the buttons of
        // the others enabled.
        const bool busy = m_tests.isBusy(protocol.id);
        out.push_back(QVariantMap{{"id", qs(protocol.id)},
                                  {"name", qs(protocol.name)},
                                  {"chips", chips(TestCard::chips(protocol))},
                                  {"measures", qs(protocol.measures)},
                                  {"howTo", texts(protocol.how_to)},
                                  {"invalidation", texts(protocol.invalidation)},
                                  {"derivation", qs(protocol.derivation)},
                                  {"doNowEnabled", TestCard::doNowEnabled(busy)},
                                  {"scheduleEnabled", TestCard::scheduleEnabled(busy, isOnline)}});
    }
    return out;
}

// Without a battery or an app the map holds only "shown" as false, so the view has to test that
// key before it reads the others.
QVariantMap TestsScreen::metabolicCard() const
{
    const auto &metabolic = m_tests.metabolic();
    if (!metabolic || !m_app)
        return {{"shown", false}};
    const auto &battery = metabolic->protocol;
    QVariantList visits, planned;
    for (const auto &row : MetabolicTestCard::visitRows(battery))
        visits.push_back(QVariantMap{{"name", qs(row.name)}, {"detail", qs(row.detail)}});
    // The day comes from the app's clock, and the planned rows are labelled relative to it.
    const std::string today = LocalDate::isoDay(m_app->clock().wall());
    for (const auto &row : MetabolicTestCard::plannedRows(m_tests.upcomingVisits(), today, m_tests.busy()))
        planned.push_back(QVariantMap{{"id", qs(row.id)}, {"text", qs(row.text)}, {"enabled", row.enabled}});
    const bool scheduleEnabled = MetabolicTestCard::scheduleEnabled(online(), m_tests.busy());
    return {{"shown", true},
            {"name", qs(battery.name)},
            {"purpose", qs(battery.purpose)},
            {"visits", visits},
            {"planned", planned},
            {"standardize", texts(battery.standardize)},
            {"safety", texts(battery.safety)},
            {"acceptance", texts(battery.acceptance)},
            {"retest", qs(battery.retest)},
            {"scheduleEnabled", scheduleEnabled}};
}

// A battery alone is enough to keep the empty-catalogue text away.
bool TestsScreen::emptyCatalogue() const
{
    return TestsView::emptyCatalogueShown(m_tests.protocols().empty(), m_tests.metabolic().has_value());
}

QVariantMap TestsScreen::sheet() const
{
    if (!m_target)
        return {};
    const auto note = m_target->note();
    return {{"id", qs(m_target->id())}, {"name", qs(m_target->name())}, {"note", note ? QVariant(qs(*note)) : QVariant()}};
}

QString TestsScreen::today() const { return m_app ? qs(LocalDate::isoDay(m_app->clock().wall())) : QString(); }

void TestsScreen::closeMessage() { m_tests.setMessage(std::nullopt); }

// An id that matches no protocol leaves the sheet as it was.
void TestsScreen::openSchedule(const QString &protocolId)
{
    for (const auto &protocol : m_tests.protocols())
        if (qs(protocol.id) == protocolId) {
            // The target holds a copy of the protocol, so the open sheet does not depend on the
            // model's list, which a refresh may replace.
            m_target = ScheduleTarget{protocol};
            emit schedulingChanged();
            return;
        }
}

void TestsScreen::openScheduleMetabolic()
{
    if (!m_tests.metabolic())
        return;
    m_target = ScheduleTarget{m_tests.metabolic()->protocol};
    emit schedulingChanged();
}

void TestsScreen::closeSheet()
{
    m_target.reset();
    emit schedulingChanged();
}

void TestsScreen::scheduleOn(const QString &day)
{
    if (!m_target || !m_app)
        return;
    // Copied before closeSheet(), which resets m_target. The sheet closes at once, without waiting
    // for the operation to finish.
    const auto target = *m_target;
    closeSheet();
    runtime::detach(
        [self = QPointer<TestsScreen>(this), app = QPointer<AppModel>(m_app), target,
         day = day.toStdString()]() -> QCoro::Task<void> {
            if (!self || !app)
                co_return;
            if (target.isMetabolic())
                co_await self->m_tests.scheduleMetabolic(day, *app);
            else
                co_await self->m_tests.schedule(std::get<api::CalibProtocolOut>(target.value).id, day, *app);
        },
        "tests.schedule");
}

// Looks the id up in the current list and ignores an unknown one. The task captures the protocol
// by value, because the loop's reference would not outlive this call.
void TestsScreen::doNow(const QString &protocolId)
{
    if (!m_app)
        return;
    for (const auto &protocol : m_tests.protocols())
        if (qs(protocol.id) == protocolId) {
            runtime::detach(
                [self = QPointer<TestsScreen>(this), app = QPointer<AppModel>(m_app), protocol]() -> QCoro::Task<void> {
                    if (self && app)
                        co_await self->m_tests.doNow(protocol, *app);
                },
                "tests.doNow");
            return;
        }
}

void TestsScreen::doVisit(const QString &plannedId)
{
    if (!m_app)
        return;
    // Only visits the model lists as upcoming can be started; as in doNow(), the task takes its
    // own copy.
    for (const auto &visit : m_tests.upcomingVisits())
        if (qs(visit.id) == plannedId) {
            runtime::detach(
                [self = QPointer<TestsScreen>(this), app = QPointer<AppModel>(m_app), visit]() -> QCoro::Task<void> {
                    if (self && app)
                        co_await self->m_tests.doVisit(visit, *app);
                },
                "tests.doVisit");
            return;
        }
}

void TestsScreen::goLibrary()
{
    if (m_app)
        m_app->setRoute(Route::library);
}

QVariantMap TestsScreen::grid(double width)
{
    const auto grid = TestsView::grid(width);
    return {{"columns", grid.columns}, {"cellWidth", grid.cellWidth}};
}

} // namespace taldo::app
