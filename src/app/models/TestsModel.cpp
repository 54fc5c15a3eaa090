/*
 * Fills the tests screen from the local cache and runs the actions started there. The catalogue,
 * the profile and the visits are written only by load; refresh and the calendar refresh pull from
 * the server and then load again, so new data arrives through the cache. Scheduling sends a
 * request, reports the outcome as a message and refreshes the calendar, while starting a test or
 * visit looks up its program and hands it to the app as a pending launch. These actions hold a key
 * in the busy set while they run, and check a QPointer after a suspension before using the model.
 */
#include "app/models/TestsModel.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/CalibScheduleTestIn.h"
#include "api/models/MetabolicScheduleIn.h"
#include "api/models/PlanSession.h"
#include "app/models/AppModel.h"
#include "app/support/ProblemText.h"
#include "core/plan/PlanHelpers.h"
#include "sync/OutboxWorker.h"

#include <QPointer>

#include <algorithm>
#include <map>

namespace taldo::app {

namespace {

bool testsSignedOut(const AppModel &app) { return std::holds_alternative<sync::SignedOut>(app.authState()); }

// A missing cache, a missing entry and a failed read all come back as nullopt, so callers handle
// them alike. The key is taken by value because it must survive the suspension.
template <class T>
QCoro::Task<std::optional<store::CacheEntry<T>>> cacheEntry(const AppModel &app, std::string key)
{
    if (!app.cache())
        co_return std::nullopt;
    try {
        auto task = app.cache()->get<T>(std::move(key));
        co_return co_await std::move(task);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

TestsModel::TestsModel(QObject *parent) : QObject(parent) {}

void TestsModel::setMessage(std::optional<Message> message)
{
    // Compared before the move empties the argument. Writing the same text again still emits
    // messageChanged(), so a repeated refusal is announced, but it does not emit changed().
    const bool differs = m_message != message;
    m_message = std::move(message);
    emit messageChanged();
    if (differs)
        emit changed();
}

void TestsModel::begin(const std::string &key)
{
    // The change is made on a copy so that set() can compare old with new and emit changed() only
    // when the key was not there yet.
    auto busy = m_busy;
    busy.insert(key);
    set(m_busy, std::move(busy));
}

void TestsModel::end(const std::string &key)
{
    auto busy = m_busy;
    busy.erase(key);
    set(m_busy, std::move(busy));
}

// A cache miss leaves the earlier catalogue or profile in place instead of clearing it. The model
// may disappear during any read, so each one is followed by a check.
QCoro::Task<void> TestsModel::load(AppModel &app)
{
    QPointer<TestsModel> self(this);
    auto readingProtocols = cacheEntry<api::CalibProtocolsOut>(app, "protocols");
    auto protocols = co_await std::move(readingProtocols);
    if (!self)
        co_return;
    if (protocols) {
        std::vector<api::CalibProtocolOut> bike;
        for (auto &protocol : protocols->value.items)
            if (protocol.discipline == "bike")
                bike.push_back(std::move(protocol));
        set(m_protocols, std::move(bike));
        set(m_protocolsFetchedAt, std::optional(protocols->fetchedAt));
    }
    auto readingMetabolic = cacheEntry<api::MetabolicOut>(app, "metabolic");
    auto metabolic = co_await std::move(readingMetabolic);
    if (!self)
        co_return;
    if (metabolic) {
        set(m_metabolic, std::optional(std::move(metabolic->value)));
        set(m_metabolicFetchedAt, std::optional(metabolic->fetchedAt));
    }

    const std::string today = AppModel::todayISO(app.clock().wall());
    // The loaded profile names its own protocol; the built-in id serves until a profile has been
    // cached.
    const std::string visitProtocol =
        m_metabolic ? m_metabolic->protocol.id : std::string(core::PlanHelpers::metabolicProtocolId);
    auto readingCalendars = app.cachedCalendars();
    const auto calendars = co_await std::move(readingCalendars);
    if (!self)
        co_return;
    // Keyed by id, so a session present in several cached calendars is listed once, with the copy
    // read last.
    std::map<std::string, api::PlanCalendarPlanned> kept;
    for (const auto &calendar : calendars) {
        for (const auto &planned : calendar.value.planned) {
            // Days are compared as text, which follows the calendar for ISO dates: "2025-03-09"
            // sorts before "2025-03-10". A session planned for today is kept unless it is done.
            if (planned.day < today || planned.compliance.status == "done")
                continue;
            bool visit = planned.protocol_id == visitProtocol;
            // Only a session whose protocol id does not match costs another cache read; its
            // description then decides. If that session is not cached, the test gets no
            // description.
            if (!visit) {
                auto reading = cacheEntry<api::PlanSession>(app, sync::OutboxWorker::sessionKey(planned.id));
                const auto session = co_await std::move(reading);
                if (!self)
                    co_return;
                visit = core::PlanHelpers::isMetabolicVisit(session ? session->value.description : std::nullopt);
            }
            if (visit)
                kept[planned.id] = planned;
        }
    }
    std::vector<api::PlanCalendarPlanned> visits;
    for (auto &[id, planned] : kept)
        visits.push_back(std::move(planned));
    // The map delivers the visits in id order, and the stable sort keeps that order among visits
    // of the same day, so rows do not swap between loads.
    std::stable_sort(visits.begin(), visits.end(), [](const auto &a, const auto &b) { return a.day < b.day; });
    set(m_upcomingVisits, std::move(visits));
}

QCoro::Task<void> TestsModel::refresh(AppModel &app)
{
    QPointer<TestsModel> self(this);
    // The first load shows cached data before any network wait. Offline, signed out or without a
    // puller, that is the whole refresh.
    co_await load(app);
    if (!self || !app.reachability().isOnline() || testsSignedOut(app) || !app.pull())
        co_return;
    auto pulling = app.pull()->pullProtocols();
    co_await std::move(pulling);
    if (!self)
        co_return;
    co_await load(app);
}

QCoro::Task<void> TestsModel::refreshCalendar(AppModel &app)
{
    QPointer<TestsModel> self(this);
    if (!app.pull())
        co_return;
    // The range is worked out from the clock at each call, so it moves along with the current day.
    const auto [from, to] = AppModel::calendarRange(app.clock().wall());
    auto pulling = app.pull()->pullCalendar(from, to);
    co_await std::move(pulling);
    if (!self)
        co_return;
    co_await load(app);
}

QCoro::Task<void> TestsModel::schedule(std::string protocolId, std::string date, AppModel &app)
{
    QPointer<TestsModel> self(this);
    // Refused before begin(), so this path has no busy key to release.
    if (!app.reachability().isOnline() || testsSignedOut(app)) {
        setMessage(Message{std::string(offlineRefusal), MessageTone::bad});
        co_return;
    }
    begin(protocolId);
    const api::TaldoClient client = app.client();
    std::optional<api::CalibPlannedOut> planned;
    try {
        auto task = client.calibrationSchedule(api::CalibScheduleTestIn{date, protocolId});
        planned = co_await std::move(task);
    } catch (const api::Problem &problem) {
        // A failed request also resumes after a suspension, so the model is checked here too
        // before the message and the key are touched.
        if (!self)
            co_return;
        setMessage(Message{problemText(problem), MessageTone::bad});
        end(protocolId);
        co_return;
    }
    if (!self)
        co_return;
    setMessage(Message{"Programado: " + planned->name.value_or(protocolId) + ", " +
                           core::PlanHelpers::shortDate(planned->date) + ".",
                       MessageTone::good});
    // The key is held until the calendar has been pulled and loaded, so the card stays busy until
    // the visits have been reread.
    co_await refreshCalendar(app);
    if (!self)
        co_return;
    end(protocolId);
}

QCoro::Task<void> TestsModel::scheduleMetabolic(std::string start, AppModel &app)
{
    QPointer<TestsModel> self(this);
    if (!app.reachability().isOnline() || testsSignedOut(app)) {
        setMessage(Message{std::string(offlineRefusal), MessageTone::bad});
        co_return;
    }
    // The whole battery shares one fixed key, since the request creates several visits and none of
    // their ids is known beforehand.
    const std::string key(metabolicKey);
    begin(key);
    const api::TaldoClient client = app.client();
    std::size_t count = 0;
    try {
        auto task = client.metabolicSchedule(api::MetabolicScheduleIn{std::nullopt, start});
        // The number in the message is what the server returned, not an assumed battery size.
        count = (co_await std::move(task)).items.size();
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        setMessage(Message{problemText(problem), MessageTone::bad});
        end(key);
        co_return;
    }
    if (!self)
        co_return;
    setMessage(Message{"Programadas " + std::to_string(count) + " visitas desde " +
                           core::PlanHelpers::shortDate(start) + ".",
                       MessageTone::good});
    co_await refreshCalendar(app);
    if (!self)
        co_return;
    end(key);
}

// The lookup ends in one of three ways: a program to launch, a problem whose title is shown, or
// neither, which is reported as not downloaded. Each of them releases the key.
QCoro::Task<void> TestsModel::doNow(api::CalibProtocolOut protocol, AppModel &app)
{
    QPointer<TestsModel> self(this);
    begin(protocol.id);
    auto looking = app.protocolProgram(protocol.id);
    auto found = co_await std::move(looking);
    if (!self)
        co_return;
    if (found.program) {
        // The launch is stored before the route changes, so it is already in place when the
        // workout screen is opened.
        app.setPendingLaunch(WorkoutLaunch{*found.program, std::nullopt, protocol.id, false, std::nullopt, std::nullopt});
        app.setRoute(Route::workout);
    } else if (found.problem) {
        setMessage(Message{found.problem->title, MessageTone::bad});
    } else {
        setMessage(Message{"Sin descargar: conéctate una vez para bajar este test.", MessageTone::bad});
    }
    end(protocol.id);
}

// Works like doNow, but looks the program up by the planned session's id and passes that id in the
// launch instead of a protocol id.
QCoro::Task<void> TestsModel::doVisit(api::PlanCalendarPlanned visit, AppModel &app)
{
    QPointer<TestsModel> self(this);
    begin(visit.id);
    auto looking = app.plannedProgram(visit.id);
    auto found = co_await std::move(looking);
    if (!self)
        co_return;
    if (found.program) {
        app.setPendingLaunch(WorkoutLaunch{*found.program, visit.id, std::nullopt, true, std::nullopt, std::nullopt});
        app.setRoute(Route::workout);
    } else if (found.problem) {
        setMessage(Message{found.problem->title, MessageTone::bad});
    } else {
        setMessage(Message{"Sin descargar: conéctate una vez para bajar esta visita.", MessageTone::bad});
    }
    end(visit.id);
}

} // namespace taldo::app
