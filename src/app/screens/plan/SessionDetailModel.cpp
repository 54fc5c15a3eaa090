/*
 * Holds the detail pane of one planned session. The item follows the plan's entry, load() fills
 * the session, structure and program from the cache and then refreshes the session, and the
 * getters work out the pane's texts from these through SessionDetailSections. State changes go
 * through setters that emit changed() only on a real difference. The commands are coroutines that
 * QML starts as detached tasks, and they test weak pointers after a wait. The app, plan and item
 * id have to be set before start(), which runs load() once.
 */
#include "app/screens/plan/SessionDetailModel.h"

#include "app/models/CachedValue.h"
#include "app/models/PlanChip.h"
#include "app/screens/plan/EditPlannedSheet.h"
#include "app/screens/plan/PlanViewData.h"
#include "app/screens/plan/SessionDetailSections.h"
#include "app/support/ViewValues.h"
#include "core/plan/PlanHelpers.h"
#include "runtime/Tasks.h"
#include "sync/OutboxWorker.h"
#include "sync/PullWorker.h"

namespace taldo::app {
namespace {

using S = SessionDetailSections;

// The title stands in when the problem has no detail.
std::string problemText(const api::Problem &problem) { return problem.detail.value_or(problem.title); }

} // namespace

SessionDetailModel::SessionDetailModel(QObject *parent) : QObject(parent) {}

SessionDetailModel::~SessionDetailModel() { m_loadStop.request_stop(); }

void SessionDetailModel::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    // Cuts every connection from the old app to this object, so that its changes no longer make
    // the pane read its properties again.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (app) {
        // One loop can connect all three because the signals have the same member pointer type; a
        // signal with other parameters would need its own connect.
        for (auto signal : {&AppModel::authStateChanged, &AppModel::libraryChanged, &AppModel::cacheChanged})
            connect(app, signal, this, &SessionDetailModel::changed);
        m_online.watch(app->onlineChanges(), this, [this](bool) { emit changed(); });
    }
    emit appChanged();
    emit changed();
}

void SessionDetailModel::setPlan(PlanModel *plan)
{
    if (plan == m_plan)
        return;
    if (m_plan)
        disconnect(m_plan, nullptr, this, nullptr);
    m_plan = plan;
    if (plan) {
        connect(plan, &PlanModel::plannedChanged, this, &SessionDetailModel::followItem);
        for (auto signal : {&PlanModel::todayChanged, &PlanModel::cachedProgramsChanged, &PlanModel::ftpChanged})
            connect(plan, signal, this, &SessionDetailModel::changed);
    }
    emit planChanged();
    // The id may have been set before the plan, so the entry is looked up now. This also emits
    // changed(), which the properties that read the plan's day and FTP need.
    followItem();
}

void SessionDetailModel::setItemId(const QString &id)
{
    if (id.toStdString() == m_item.id)
        return;
    // Starts from a blank entry with only the id, and followItem() fills in the rest if the plan
    // holds that session. If it does not, the other fields keep their defaults instead of those of
    // the previous entry.
    m_item = api::PlanCalendarPlanned{};
    m_item.id = id.toStdString();
    followItem();
}

// The pane shows the plan's current entry of its session; an entry that is
// gone (deleted, moved out of the cache) is kept as last seen.
void SessionDetailModel::followItem()
{
    if (m_plan)
        for (const auto &[day, list] : m_plan->planned())
            for (const auto &p : list)
                if (p.id == m_item.id && !(p == m_item)) {
                    m_item = p;
                    // Leaves only this day's list; the remaining days are still looked through.
                    break;
                }
    // Both signals go out even when no entry was copied, because setItemId() and setPlan() count
    // on them to announce their own change.
    emit itemChanged();
    emit changed();
}

// ---- state ------------------------------------------------------------------

template <class T>
static bool replace(T &field, T value)
{
    // The result tells the setter whether to emit: a second setBusy(true) in a row finds the field
    // equal, returns false and sends no changed().
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

void SessionDetailModel::setSession(std::optional<api::PlanSession> session)
{
    if (replace(m_session, std::move(session)))
        emit changed();
}
void SessionDetailModel::setProgram(std::optional<core::TrainerProgram> program)
{
    if (replace(m_program, std::move(program)))
        emit changed();
}
void SessionDetailModel::setStructure(std::optional<core::LocalStructure> structure)
{
    if (replace(m_structure, std::move(structure)))
        emit changed();
}
void SessionDetailModel::setLoading(bool loading)
{
    if (replace(m_loading, loading))
        emit changed();
}
void SessionDetailModel::setBusy(bool busy)
{
    if (replace(m_busy, busy))
        emit changed();
}
void SessionDetailModel::setMessage(std::optional<Message> message)
{
    // Noted before the message is moved into the field. The same error twice gives changed() once
    // but told() both times, while clearing the message with nullopt does not emit told().
    const bool telling = message.has_value();
    if (replace(m_message, std::move(message)))
        emit changed();
    if (telling)
        emit told();
}
void SessionDetailModel::setEditing(bool editing)
{
    if (replace(m_editing, editing))
        emit changed();
}
void SessionDetailModel::setConfirmDelete(bool confirm)
{
    if (replace(m_confirmDelete, confirm))
        emit changed();
}

// Reads m_session, so it has to run after setSession(). The structure held so far is passed in as
// well.
void SessionDetailModel::decodeStructure() { setStructure(S::decodeStructure(m_session, m_structure)); }

bool SessionDetailModel::online() const { return m_app && m_app->reachability().isOnline(); }

bool SessionDetailModel::signedOut() const
{
    // Without an app the pane counts as signed out, just as online() is then false.
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}

std::string SessionDetailModel::today() const { return m_plan ? m_plan->today() : std::string(); }

// ---- operations -------------------------------------------------------------

QCoro::Task<void> SessionDetailModel::load()
{
    // The coroutine does not keep the model or the app alive, and either can go during a wait.
    // After each co_await, self has to be tested before any member is used.
    QPointer<SessionDetailModel> self(this);
    QPointer<AppModel> app(m_app);
    const std::stop_token stop = m_loadStop.get_token();
    // A copy, because followItem() can replace m_item during a wait; the cache keys and the
    // refresh below must all use the same id.
    const api::PlanCalendarPlanned item = m_item;
    setLoading(true);
    if (!app)
        co_return;

    std::optional<api::PlanSession> cached;
    if (const auto cache = app->cache()) {
        auto read = CachedValue::read<api::PlanSession>(*cache, sync::OutboxWorker::sessionKey(item.id));
        if (auto entry = co_await std::move(read))
            cached = std::move(entry->value);
        if (!self || !app || stop.stop_requested())
            co_return;
    }
    // Also runs when the cache had nothing, and then clears the session. The structure is decoded
    // next, so that the pane can show it before the server answers.
    setSession(std::move(cached));
    decodeStructure();

    if (item.structured) {
        // The FTP is read first because the program's cache key is made from it together with the
        // session id.
        auto readFtp = app->cachedFTP();
        const auto ftp = co_await std::move(readFtp);
        if (!self || !app || stop.stop_requested())
            co_return;
        std::optional<core::TrainerProgram> program;
        if (const auto cache = app->cache()) {
            auto read = CachedValue::read<core::TrainerProgram>(*cache, sync::PullWorker::programKey(item.id, ftp));
            if (auto entry = co_await std::move(read))
                program = std::move(entry->value);
            if (!self || !app || stop.stop_requested())
                co_return;
        }
        setProgram(std::move(program));
    }

    auto refresh = app->refreshPlannedSession(item.id);
    auto fresh = co_await std::move(refresh);
    // Only self is tested from here on, since the app is not used again.
    if (!self || stop.stop_requested())
        co_return;
    // A refresh that brings no session leaves the cached one in place.
    if (fresh.session) {
        setSession(std::move(fresh.session));
        decodeStructure();
    }
    // With a copy of the session at hand, a failed refresh is not worth a word.
    if (fresh.problem && !m_session)
        setMessage(Message{problemText(*fresh.problem), true});
    // Loading ends only after the refresh, so cached data is already on show while loading() is
    // still true.
    setLoading(false);
}

QCoro::Task<void> SessionDetailModel::train()
{
    QPointer<SessionDetailModel> self(this);
    QPointer<AppModel> app(m_app);
    if (!app)
        co_return;
    // An older outcome must not hide why this press fails.
    setMessage(std::nullopt);
    setBusy(true);
    const api::PlanCalendarPlanned item = m_item;
    // Judged before any wait, from the session held at the press; with no session the helper gets
    // no description.
    const bool visit = core::PlanHelpers::isMetabolicVisit(m_session ? m_session->description : std::nullopt);

    WorkoutLaunch launch;
    // A structured session cannot start without its program. Any other session starts as a free
    // ride made for today and needs no download.
    if (item.structured) {
        // A program already loaded is used as it is, without asking again.
        if (!m_program) {
            auto fetch = app->plannedProgram(item.id);
            auto result = co_await std::move(fetch);
            if (!self)
                co_return;
            setProgram(std::move(result.program));
            if (result.problem)
                setMessage(Message{problemText(*result.problem), true});
        }
        // Tested a second time because the fetch may have brought no program. The message was
        // cleared at the start, so one found here was set since the press and is kept; the general
        // text is used only when there is none.
        if (!m_program) {
            if (!m_message)
                setMessage(Message{"Sin descargar: conéctate para bajar el programa.", true});
            setBusy(false);
            co_return;
        }
        launch.program = *m_program;
        launch.plannedId = item.id;
        // The calendar entry's protocol id goes before the program's own.
        launch.protocolId = item.protocol_id ? item.protocol_id : m_program->protocol_id;
        launch.isMetabolicVisit = visit;
    } else {
        launch.program = S::freeRide(today());
        launch.plannedId = item.id;
    }
    // The app may have gone during the fetch; then nothing is launched, but the busy state still
    // ends below.
    if (app) {
        // The launch is stored before the route changes, so that it is there when the workout
        // route is taken. If that route is already the current one, only the launch is replaced.
        app->setPendingLaunch(std::move(launch));
        if (app->route() != Route::workout)
            app->setRoute(Route::workout);
    }
    setBusy(false);
}

QCoro::Task<void> SessionDetailModel::saveToLibrary()
{
    QPointer<SessionDetailModel> self(this);
    // With no structure to save or no library to save it in, this ends without a message.
    if (!m_app || !m_structure || !m_app->library())
        co_return;
    // A copy of the repository, so that the save does not depend on the app model still holding it
    // during the wait.
    const store::LibraryRepository library = *m_app->library();
    // The workout is built in full before the wait, with a new random id on each call, so nothing
    // is read from the model while the save runs.
    auto workout = S::libraryCopy(m_item, m_session, *m_structure, core::Uuid::random(), m_app->clock().wall());
    // The error text is carried out of the handler so that one test of self covers both outcomes.
    std::optional<std::string> failure;
    try {
        auto task = library.save(std::move(workout));
        co_await std::move(task);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    setMessage(failure ? Message{"No se pudo guardar: " + *failure, true} : Message{"Guardado en Biblioteca.", false});
}

QCoro::Task<void> SessionDetailModel::remove()
{
    QPointer<SessionDetailModel> self(this);
    QPointer<AppModel> app(m_app);
    QPointer<PlanModel> plan(m_plan);
    if (!app)
        co_return;
    auto queue = app->queueDelete(m_item.id);
    const bool queued = co_await std::move(queue);
    // If queueing fails, the session stays selected and the pane, if still there, says why nothing
    // happened.
    if (!queued) {
        if (self)
            setMessage(Message{"No se pudo poner en cola la eliminación.", true});
        co_return;
    }
    // The plan and the app decide whether to go on, not self: the list has to be reloaded even if
    // the pane was closed meanwhile. Clearing the selection may itself take the pane away, so no
    // member is used after this point.
    if (!plan || !app)
        co_return;
    plan->setSelectedId(std::nullopt);
    auto reload = plan->load(*app);
    co_await std::move(reload);
}

QCoro::Task<void> SessionDetailModel::save(api::PlanSessionPatch patch)
{
    if (EditPlannedSheet::isEmpty(patch))
        co_return;
    QPointer<SessionDetailModel> self(this);
    QPointer<AppModel> app(m_app);
    QPointer<PlanModel> plan(m_plan);
    if (!app)
        co_return;
    auto queue = app->queuePatch(m_item.id, std::move(patch));
    const bool queued = co_await std::move(queue);
    // Only the message needs the pane. The reload below runs without it, and also after a failed
    // queueing, unlike in remove().
    if (self)
        setMessage(queued ? Message{"Cambio en cola: se enviará a TALDO.", false}
                          : Message{"No se pudo poner en cola.", true});
    if (plan && app) {
        auto reload = plan->load(*app);
        co_await std::move(reload);
    }
}

// ---- for QML ----------------------------------------------------------------

void SessionDetailModel::detached(QCoro::Task<void> (SessionDetailModel::*operation)(), const char *name)
{
    // Taking the operation as a member pointer lets load, train, saveToLibrary and remove share
    // this helper. The edit carries a patch, so saveForm() has a task of its own.
    runtime::detach(
        [self = QPointer(this), operation]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto task = (self.data()->*operation)();
            co_await std::move(task);
        },
        name);
}

void SessionDetailModel::start()
{
    // The flag is not reset, so setting another item id later does not make start() load again.
    if (m_started)
        return;
    m_started = true;
    detached(&SessionDetailModel::load, "plan session load");
}

void SessionDetailModel::close()
{
    // The pane is not closed here directly: the selection is cleared in the plan, and whoever
    // shows the pane follows that.
    if (m_plan)
        m_plan->setSelectedId(std::nullopt);
}

void SessionDetailModel::startTraining() { detached(&SessionDetailModel::train, "plan session train"); }
void SessionDetailModel::startSaving() { detached(&SessionDetailModel::saveToLibrary, "plan session save"); }
void SessionDetailModel::startRemoving() { detached(&SessionDetailModel::remove, "plan session delete"); }

QVariantMap SessionDetailModel::editForm()
{
    // With an app, today comes from its clock at this moment; without one, from the plan's day,
    // which is empty if there is no plan either.
    const auto form =
        EditPlannedSheet::start(m_item, m_session, m_app ? AppModel::todayISO(m_app->clock().wall()) : today());
    // Kept for saveForm(), which passes it on with the chosen day, so the form has to be opened
    // through editForm() before it is saved.
    m_pickerStart = form.day;
    return {{"name", qs(form.name)}, {"day", qs(form.day)}, {"notes", qs(form.notes)}, {"key", form.key}};
}

void SessionDetailModel::saveForm(const QString &name, const QString &day, const QString &notes, bool key)
{
    // The patch is worked out right away, against the item and session as they are at the press,
    // and the task then needs only the patch. An edit that changes nothing is dropped later, in
    // save().
    auto patch = EditPlannedSheet::patch(m_item, m_session,
                                         {name.toStdString(), day.toStdString(), notes.toStdString(), key},
                                         m_pickerStart);
    runtime::detach([self = QPointer(this), patch = std::move(patch)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto task = self->save(patch);
        co_await std::move(task);
    }, "plan session edit");
}

QString SessionDetailModel::dayLabel() const { return qs(core::PlanHelpers::dayLabel(m_item.day, today())); }

QString SessionDetailModel::title() const { return qs(S::title(m_item, m_session)); }

QVariantList SessionDetailModel::chips() const
{
    // Without a plan this is false even when a program is loaded, since the list of cached
    // programs comes from the plan.
    const bool offline = m_plan && S::availableOffline(m_item, m_plan->cachedPrograms(), m_plan->ftp(),
                                                       m_program.has_value());
    return PlanViewData::chips(PlanChip::chips(m_item, offline));
}

QString SessionDetailModel::planLine() const
{
    const auto line = S::planLine(m_item);
    return line ? qs(*line) : QString();
}

QVariant SessionDetailModel::blocks() const
{
    const auto section = S::blocks(m_item, m_structure, m_program, m_plan ? m_plan->ftp() : std::nullopt, m_loading);
    // The chart is wrapped as its own C++ type for the canvas; with no chart the variant stays
    // empty.
    return section.chart ? QVariant::fromValue(*section.chart) : QVariant();
}

// Tests the two sources and does not build the chart.
bool SessionDetailModel::hasChart() const { return m_structure || m_program; }

QString SessionDetailModel::blocksNote() const
{
    // Runs the same section as blocks(), but without an FTP, and takes only the note.
    const auto section = S::blocks(m_item, m_structure, m_program, std::nullopt, m_loading);
    return section.note ? qs(*section.note) : QString();
}

// This getter and the next four each work out the estimate anew from the item, session and
// program, so there is no stored result to keep in step with them.
QVariant SessionDetailModel::duration() const { return optionalText(S::estimate(m_item, m_session, m_program).duration); }
QVariant SessionDetailModel::tss() const { return optionalText(S::estimate(m_item, m_session, m_program).tss); }
QVariant SessionDetailModel::intensity() const
{
    return optionalText(S::estimate(m_item, m_session, m_program).intensity);
}

QStringList SessionDetailModel::estimateLines() const { return texts(S::estimate(m_item, m_session, m_program).lines); }
QStringList SessionDetailModel::missingInputs() const
{
    return texts(S::estimate(m_item, m_session, m_program).missing);
}

QVariantList SessionDetailModel::thresholds() const
{
    QVariantList out;
    for (const auto &row : S::thresholds(m_session, m_program))
        out.push_back(QVariantMap{{"metric", qs(row.metric)}, {"value", qs(row.value)}, {"detail", qs(row.detail)}});
    return out;
}

QString SessionDetailModel::missingThreshold() const
{
    const auto text = S::missingThreshold(m_session, m_program);
    return text ? qs(*text) : QString();
}

QString SessionDetailModel::notes() const
{
    const auto text = S::notes(m_session);
    return text ? qs(*text) : QString();
}

QVariantList SessionDetailModel::steps() const
{
    QVariantList out;
    for (const auto &row : S::steps(m_program))
        out.push_back(QVariantMap{
            {"index", static_cast<qlonglong>(row.index)}, {"title", qs(row.title)}, {"label", qs(row.label)}});
    return out;
}

bool SessionDetailModel::trainEnabled() const
{
    // Whether a program is loaded is passed next to the connection and account state, because
    // train() has to fetch only when there is none.
    return S::trainEnabled(m_item, m_busy, m_program.has_value(), online(), signedOut());
}

// Asks for the same three things as saveToLibrary(): an app, a structure and a library.
bool SessionDetailModel::saveEnabled() const { return m_app && S::saveEnabled(m_structure, m_app->library().has_value()); }

QString SessionDetailModel::messageText() const { return m_message ? qs(m_message->text) : QString(); }

} // namespace taldo::app
