/*
 * Keeps a home model loaded while the screen is visible and turns its contents into plain values
 * for QML. One detached loop does the loading: m_reload stops the whole loop, m_wait cuts short
 * just its pause, and m_loadAgain skips the next pause. The getters hold no state of their own and
 * read the model each time, so viewChanged is enough to refresh them all. They also work without
 * an app or model, giving defaults. The actions store what the target screen needs in the app,
 * then switch the route.
 */
#include "app/screens/home/HomeScreen.h"

#include "app/screens/home/HomeView.h"
#include "app/screens/sync/SyncView.h"
#include "app/support/ViewValues.h"
#include "core/plan/PlanHelpers.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "runtime/Tasks.h"

#include <chrono>
#include <utility>

namespace taldo::app {

using namespace std::chrono_literals;

namespace {

// An absent value becomes an invalid QVariant, so the view can tell it from an empty text.
QVariant chipOrNull(const std::optional<ChipText> &c) { return c ? QVariant(chip(*c)) : QVariant(); }

QVariant text(const std::optional<std::string> &t) { return t ? QVariant(qs(*t)) : QVariant(); }

QVariantList tileList(const std::vector<StatTileText> &list)
{
    QVariantList out;
    for (const auto &tile : list)
        out.push_back(QVariantMap{
            {"label", qs(tile.label)}, {"value", text(tile.value)}, {"unit", text(tile.unit)}, {"note", text(tile.note)}});
    return out;
}

} // namespace

HomeScreen::HomeScreen(QObject *parent) : QObject(parent) {}

// Ends the loop now; otherwise a sleeping task would stay until its wait ran out before noticing
// that the screen is gone.
HomeScreen::~HomeScreen() { stopLoads(); }

void HomeScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    // The loop is stopped before its model is destroyed below; the task holds the model through a
    // QPointer, which then turns null.
    stopLoads();
    m_app = app;
    m_home.reset();
    if (m_app) {
        m_home = std::make_unique<HomeModel>(m_app->clock().wall());
        connect(m_home.get(), &HomeModel::changed, this, &HomeScreen::viewChanged);
        // A new athlete gets a load at once instead of after the rest of the current wait.
        connect(m_app, &AppModel::athleteIdChanged, this, &HomeScreen::restart);
        connect(m_app, &AppModel::pullFinished, this, &HomeScreen::pullFinished);
        connect(m_app, &AppModel::authStateChanged, this, &HomeScreen::viewChanged);
    }
    emit appChanged();
    emit viewChanged();
    // Does nothing while the screen is hidden; shown then starts the loop.
    restart();
}

void HomeScreen::shown()
{
    // Must be set before restart, which returns early while it is false.
    m_shown = true;
    restart();
}

void HomeScreen::hidden()
{
    m_shown = false;
    stopLoads();
}

// The stop sources leave their members before they are asked to stop: a
// stop may resume the loads' task at once, which writes those members. The
// loads end before their wait does, so that a task resumed at once ends
// instead of starting another load.
void HomeScreen::stopLoads()
{
    if (auto reload = std::exchange(m_reload, std::nullopt))
        reload->request_stop();
    if (auto wait = std::exchange(m_wait, std::nullopt))
        wait->request_stop();
    m_loadAgain = false;
}

// What a pull stored shows at once: the wait for the next load ends now,
// or, while a load runs (it may have read the cache before the pull wrote
// it), the next load follows it without a wait. Two loads never overlap.
void HomeScreen::pullFinished()
{
    // No loop is running, so there is nothing to hurry: the next restart loads at once anyway.
    if (!m_reload)
        return;
    // m_wait is set just while the loop pauses. A pull 10 s into the 30 s pause ends it there; a
    // pull during a load finds m_wait empty and sets m_loadAgain instead.
    if (auto wait = std::exchange(m_wait, std::nullopt))
        wait->request_stop();
    else
        m_loadAgain = true;
}

// Loads at once, then 30 s after each load ended; the same model stays.
void HomeScreen::restart()
{
    stopLoads();
    if (!m_app || !m_shown)
        return;
    m_reload.emplace();
    // The task keeps its own token, not m_reload, because a later restart replaces that member. An
    // old loop therefore sees its own stop and cannot mistake the new loop's source for its own.
    runtime::detach(
        [self = QPointer(this), home = QPointer<HomeModel>(m_home.get()), app = QPointer<AppModel>(m_app),
         stop = m_reload->get_token()]() -> QCoro::Task<void> {
            while (self && home && app && !stop.stop_requested()) {
                // Cleared before the load begins, so that a pull landing from here on counts as
                // one this load may have missed.
                self->m_loadAgain = false;
                auto loading = home->load(*app);
                co_await std::move(loading);
                // Anything may have happened during the load: the screen or app may be gone, or
                // another loop may have taken over, so this is checked before self is touched.
                if (!self || !app || stop.stop_requested())
                    co_return;
                // With a pull during the load the flag is true: it is reset and the loop goes
                // straight to the next load, with no 30 s wait.
                if (std::exchange(self->m_loadAgain, false))
                    continue;
                self->m_wait.emplace();
                try {
                    auto waiting = app->clock().sleep(30s, self->m_wait->get_token());
                    // A cancelled wait has two causes: a pull, after which the loop goes on to
                    // load, or stopLoads, after which the loop condition ends it. The catch is
                    // empty because the stop token tells them apart.
                    co_await std::move(waiting);
                } catch (const runtime::CancelledError &) {
                }
                // A stopped loop must leave m_wait alone: by now it may belong to the loop that a
                // restart has started.
                if (self && !stop.stop_requested())
                    self->m_wait.reset();
            }
        },
        "home.reload");
}

bool HomeScreen::signedOut() const
{
    // Having no app counts as signed out, so the guest note shows then too.
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}

core::Instant HomeScreen::now() const { return m_app ? m_app->clock().wall() : core::Instant{}; }

QString HomeScreen::greeting() const { return m_home ? qs(HomeView::greeting(m_home->name())) : QStringLiteral("Hola"); }
QString HomeScreen::dateLine() const { return m_home ? qs(HomeView::dateLine(m_home->today())) : QString(); }

QVariant HomeScreen::headerChip() const
{
    return chipOrNull(HomeView::headerChip(signedOut(), m_app && m_app->reachability().isOnline()));
}

QString HomeScreen::todayLabel() const
{
    return m_home ? qs(HomeView::todayLabel(m_home->session(), m_home->today())) : QStringLiteral("Próxima sesión");
}

QVariant HomeScreen::freshnessChip() const
{
    // The age is worked out against the clock at the moment of reading, so it moves on when
    // viewChanged makes the view read again.
    return m_home ? chipOrNull(HomeView::freshnessChip(m_home->sessionsFetchedAt(), now())) : QVariant();
}

// The one place that decides between the three bodies; body, chips, tiles and todayParts follow
// it, so the parts of the card agree.
HomeView::Body HomeScreen::bodyKind() const
{
    if (!m_home || !m_home->session())
        return HomeView::Body::none;
    return m_home->isDone(*m_home->session()) ? HomeView::Body::done : HomeView::Body::planned;
}

HomeView::TodayParts HomeScreen::todayParts() const
{
    // Feeds the card's visibility getters in the header from the body kind and from whether a
    // program and a finished ride exist.
    return HomeView::todayParts(bodyKind(), m_home && m_home->program(), m_home && m_home->doneRide());
}

QString HomeScreen::body() const
{
    switch (bodyKind()) {
    case HomeView::Body::none:
        return QStringLiteral("none");
    case HomeView::Body::planned:
        return QStringLiteral("planned");
    case HomeView::Body::done:
        break;
    }
    return QStringLiteral("done");
}

QString HomeScreen::noSessionText() const
{
    // Passes on just whether a fetch time exists, not the time itself.
    return qs(HomeView::noSessionText(m_home && m_home->sessionsFetchedAt()));
}

QString HomeScreen::title() const
{
    return m_home && m_home->session() ? qs(HomeView::title(*m_home->session())) : QString();
}

QVariantList HomeScreen::chips() const
{
    if (!m_home || !m_home->session())
        return {};
    const auto &s = *m_home->session();
    // The app:: prefix is needed: inside this class a plain chips would find this method and hide
    // the namespace function.
    if (bodyKind() == HomeView::Body::done)
        return app::chips(HomeView::doneChips(s, m_home->uploadChip()));
    return app::chips(HomeView::plannedChips(s, m_home->today(), m_home->program().has_value(), m_home->programMissing()));
}

QVariantList HomeScreen::tiles() const
{
    if (!m_home || !m_home->session())
        return {};
    const auto &s = *m_home->session();
    if (bodyKind() == HomeView::Body::done) {
        const auto ride = m_home->doneRide();
        // Without a stored ride the tiles are built from the session alone, with no summary.
        return tileList(HomeView::doneTiles(s, ride ? ride->summary : std::nullopt));
    }
    return tileList(HomeView::plannedTiles(s, m_home->program()));
}

QVariant HomeScreen::blocks() const
{
    if (!m_home || !m_home->program())
        return {};
    return QVariant::fromValue(core::PlanHelpers::blocks(*m_home->program()));
}

QString HomeScreen::programNote() const
{
    // No note becomes an empty string here; whether its row shows is decided by todayParts, not by
    // this text.
    return m_home ? qs(HomeView::programNote(m_home->program().has_value(), m_home->programMissing()).value_or(""))
                  : QString();
}

bool HomeScreen::openEnabled() const { return m_home && HomeView::openEnabled(m_home->busy(), m_home->programMissing()); }
QString HomeScreen::message() const { return m_home ? qs(m_home->message().value_or("")) : QString(); }

bool HomeScreen::weekShown() const { return m_home && m_home->week(); }

QVariant HomeScreen::weekValue() const
{
    if (!weekShown())
        return {};
    // The week can be present while its percentage is not; the value is then invalid although the
    // card is shown.
    const auto pct = HomeView::weekPct(*m_home->week());
    return pct ? QVariant(qs(design::Format::pct(pct, 0))) : QVariant();
}

// Unlike the lines below, the chip is asked for even without a week, so HomeView supplies its text
// for that case.
QString HomeScreen::weekChip() const { return qs(HomeView::weekChip(m_home ? m_home->week() : std::nullopt)); }
QString HomeScreen::sessionsLine() const { return weekShown() ? qs(HomeView::sessionsLine(*m_home->week())) : QString(); }
QString HomeScreen::tssLine() const
{
    return weekShown() ? qs(HomeView::tssLine(*m_home->week()).value_or("")) : QString();
}

// The scheme is cast unchecked, so callers must pass a design::ColorScheme value. As a method it
// has no notify signal: a binding that just calls it is not rerun by viewChanged.
QColor HomeScreen::weekColor(int scheme) const
{
    const auto pct = weekShown() ? HomeView::weekPct(*m_home->week()) : std::nullopt;
    return design::Tokens::complianceColor(pct, static_cast<design::ColorScheme>(scheme));
}

QVariantMap HomeScreen::onlineChip() const
{
    return chip(SyncView::onlineChip(m_app && m_app->reachability().isOnline()));
}

QString HomeScreen::pendingWrites() const { return QString::number(m_home ? m_home->pendingWrites() : 0); }
QString HomeScreen::blockedWrites() const { return QString::number(m_home ? m_home->blockedWrites() : 0); }
// With 0 blocked writes this is false; the first one makes it true.
bool HomeScreen::blockedShown() const { return m_home && m_home->blockedWrites() >= 1; }
QString HomeScreen::lastPull() const
{
    return qs(HomeView::lastPullText(m_home ? m_home->lastPull() : std::nullopt, now()));
}
bool HomeScreen::guestNoteShown() const { return signedOut(); }

QVariantList HomeScreen::deviceRows() const
{
    QVariantList out;
    if (!m_home)
        return out;
    for (const auto &device : m_home->devices()) {
        const auto row = HomeView::deviceRow(device);
        // Battery may be unknown, which batteryShown reports separately, so a reading of 0 still
        // counts as known and is shown.
        out.push_back(QVariantMap{{"id", qs(row.id)},
                                  {"name", qs(row.name)},
                                  {"slot", qs(row.slot)},
                                  {"battery", row.battery ? QVariant(static_cast<int>(*row.battery)) : QVariant()},
                                  {"batteryShown", row.battery.has_value()},
                                  {"chip", chip(row.chip)}});
    }
    return out;
}

bool HomeScreen::metabolicShown() const { return m_home && m_home->metabolic(); }
QString HomeScreen::metabolicChip() const
{
    // metabolicShown guards the dereference; the getters below rely on it in the same way.
    return metabolicShown() ? qs(HomeView::metabolicChip(*m_home->metabolic())) : QString();
}
QVariantList HomeScreen::metabolicTiles() const
{
    return metabolicShown() ? tileList(HomeView::metabolicTiles(*m_home->metabolic())) : QVariantList();
}
QString HomeScreen::archetype() const { return metabolicShown() ? qs(m_home->metabolic()->archetype.title) : QString(); }
QString HomeScreen::explanation() const
{
    return metabolicShown() ? qs(m_home->metabolic()->archetype.explanation) : QString();
}
QString HomeScreen::metabolicNote() const { return m_home ? qs(m_home->metabolicNote().value_or("")) : QString(); }
QString HomeScreen::metabolicEmpty() const
{
    // The model's note, when there is one, is handed over so that HomeView can take it into
    // account in the text.
    return qs(HomeView::metabolicEmpty(m_home ? m_home->metabolicNote() : std::nullopt));
}

void HomeScreen::openInTrainer()
{
    if (!m_app || !m_home)
        return;
    // The task holds the model and app through QPointers and does not use this screen; if either
    // is gone when it starts, nothing is opened.
    runtime::detach(
        [home = QPointer<HomeModel>(m_home.get()), app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            if (home && app)
                co_await home->openInTrainer(*app);
        },
        "home.open");
}

void HomeScreen::startFree()
{
    if (!m_app || !m_home)
        return;
    // The launch is stored before the route changes, so whatever reacts to the new route already
    // finds it.
    m_app->setPendingLaunch(HomeView::freeRide(m_home->today()));
    m_app->setRoute(Route::workout);
}

void HomeScreen::showResults()
{
    // Taken once and kept, so the ride that was checked is the one whose id is used. Without a
    // finished ride the call does nothing.
    const auto ride = m_home ? m_home->doneRide() : std::nullopt;
    if (!m_app || !ride)
        return;
    m_app->setSelectedRideId(ride->id);
    m_app->setRoute(Route::results);
}

void HomeScreen::openSync()
{
    if (m_app)
        m_app->setRoute(Route::sync);
}

void HomeScreen::openDevices()
{
    if (m_app)
        m_app->setRoute(Route::devices);
}

void HomeScreen::openTests()
{
    if (!m_app)
        return;
    // Written before the route changes, so the plan screen can find the chosen tab when it opens.
    // The value stays in the settings afterwards.
    m_app->userDefaults().setValue(QStringLiteral("taldo.plan.tab"), QStringLiteral("tests"));
    m_app->setRoute(Route::plan);
}

} // namespace taldo::app
