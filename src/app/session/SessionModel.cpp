/*
 * Hosts one ride at a time and carries data between its session and the main thread. Snapshots
 * pass from the session through the feed into a coalescer, then through publish() to receive(),
 * which updates the fields, the chart and the cues. Commands go the other way through run(), which
 * stamps them and calls the session through its own object. attach() begins with detach(), which
 * stops both tasks before dropping the ride, so frames of an old ride do not reach a new one.
 * finish() and discard() call detach() only after the session has succeeded.
 */
#include "app/session/SessionModel.h"

#include "app/session/ChartHistory.h"
#include "app/session/DisplayLinkFrameClock.h"
#include "app/session/ProcessActivity.h"
#include "app/session/RideCommands.h"
#include "app/session/RideCues.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"
#include "session/SessionCore.h"
#include "session/SessionError.h"
#include "session/SleepObserver.h"
#include "session/TimerFrameClock.h"

#include <QJSEngine>
#include <QPointer>

namespace taldo::app {

namespace {

// A QPointer, so it turns null by itself if the model is deleted.
QPointer<SessionModel> g_instance;

// QML gets a plain string, in which an absent text becomes an empty one.
QString forView(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : QString();
}

using Frames = session::FrameCoalescer<session::Snapshot>;

constexpr runtime::Duration windDownLimit = std::chrono::minutes(1);

// The clock has to be set because the constructor dereferences it for the cues; a missing beeper
// is replaced there by a silent one.
AppEnvironment quietEnvironment()
{
    AppEnvironment env;
    env.clock = std::make_shared<runtime::RealClock>();
    return env;
}

} // namespace

SessionModel::SessionModel(QObject *parent) : SessionModel(quietEnvironment(), parent) {}

SessionModel::SessionModel(const AppEnvironment &env, QObject *parent)
    : RideHost(parent), m_clock(env.clock), m_frameClock(env.frameClock), m_sessionBus(env.sessionBus),
      m_systemBus(env.systemBus),
      m_cues(new RideCues(env.beeper ? env.beeper : std::make_shared<SilentBeeper>(), *env.clock, this))
{
    connect(m_cues, &RideCues::countdownChanged, this, &SessionModel::countdownChanged);
    // Made without a parent, since Qt does not move an object with a parent to another thread.
    m_sessionHome = new QObject;
    if (env.separateHomes) {
        m_sessionThread = std::make_unique<QThread>();
        m_sessionThread->setObjectName(QStringLiteral("ride session"));
        m_sessionHome->moveToThread(m_sessionThread.get());
        // Once the home lives in the thread it must be deleted there, so its deletion is tied to
        // the thread's end and not to the destructor.
        connect(m_sessionThread.get(), &QThread::finished, m_sessionHome, &QObject::deleteLater);
        m_sessionThread->start();
    }
}

SessionModel::~SessionModel()
{
    // The ride is let go while the session's thread still runs its event loop.
    detach();
    if (m_sessionThread) {
        // A session let go above is deleted with the thread's last events.
        m_sessionThread->quit();
        // A QThread must not be destroyed while it runs, so the destructor blocks until it has
        // ended.
        m_sessionThread->wait();
    } else {
        delete m_sessionHome;
    }
    if (g_instance == this)
        g_instance = nullptr;
}

void SessionModel::setInstance(SessionModel *model) { g_instance = model; }

SessionModel *SessionModel::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(g_instance);
    // Without this the QML engine could take ownership of a returned object that has no parent and
    // delete it.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void SessionModel::useWindow(QQuickWindow *window)
{
    // Only stores how to make the clock; attach() calls it, so a ride already attached keeps the
    // pace it has. The window is held weakly and may be gone by then.
    m_frameClock = [window = QPointer<QQuickWindow>(window), clock = m_clock] {
        return std::make_unique<DisplayLinkFrameClock>(window, *clock);
    };
}

const std::optional<Countdown> &SessionModel::countdown() const { return m_cues->countdown(); }

bool SessionModel::isRecording() const
{
    // Both are needed: detach() drops the session before the snapshot, and from that moment the
    // answer is no.
    return m_core && m_snapshot &&
           (m_snapshot->rideState == store::RideState::running || m_snapshot->rideState == store::RideState::paused);
}

std::shared_ptr<const session::LatencyMeter> SessionModel::latencyMeter() const
{
    return m_core ? m_core->meter() : nullptr;
}

void SessionModel::setStarting(bool starting)
{
    if (starting == m_isStarting)
        return;
    m_isStarting = starting;
    emit isStartingChanged();
}

void SessionModel::setErrorText(std::optional<std::string> text)
{
    if (text == m_errorText)
        return;
    m_errorText = std::move(text);
    emit errorTextChanged();
}

void SessionModel::setAudioOn(bool on)
{
    if (on == m_audioOn)
        return;
    m_audioOn = on;
    emit audioOnChanged();
}

void SessionModel::setFuelMissingReason(std::optional<std::string> reason)
{
    if (reason == m_fuelMissingReason)
        return;
    m_fuelMissingReason = std::move(reason);
    emit fuelMissingReasonChanged();
}

void SessionModel::setProgram(std::optional<core::TrainerProgram> program)
{
    if (program == m_program)
        return;
    m_program = std::move(program);
    emit programChanged();
}

void SessionModel::setSnapshot(std::optional<session::Snapshot> snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
    // A new snapshot may bring a new ride state, so the recording flag is compared after each
    // change.
    followRecording();
}

void SessionModel::followRecording()
{
    if (isRecording() == m_recording)
        return;
    // The two were just found to differ, so flipping the flag makes it equal to isRecording().
    m_recording = !m_recording;
    emit recordingChanged();
}

void SessionModel::setFinishing(bool finishing)
{
    if (finishing == m_isFinishing)
        return;
    m_isFinishing = finishing;
    emit isFinishingChanged();
}

QString SessionModel::errorTextForView() const { return forView(m_errorText); }
QString SessionModel::fuelMissingReasonForView() const { return forView(m_fuelMissingReason); }

void SessionModel::attach(std::shared_ptr<session::SessionCore> core, core::TrainerProgram program, bool audio,
                          std::vector<ChartPoint> earlier)
{
    // Stops the previous ride's tasks and empties the fields before anything of the new ride is
    // set.
    detach();
    m_core = std::move(core);
    setProgram(std::move(program));
    setAudioOn(audio);
    setErrorText(std::nullopt);
    if (m_history != earlier) {
        m_history = std::move(earlier);
        emit historyChanged();
    }
    // Reads the program from the field, so it has to come after setProgram().
    m_cues->attach(*m_program);
    m_sleepObserver =
        std::make_unique<session::SleepObserver>(session::SessionCore::sleepHooks(m_core), m_systemBus);
    m_activity = std::make_unique<ProcessActivity>(m_sessionBus, QStringLiteral("Entrenamiento en curso"));
    // The coalescer takes its frames' stream at once; the clock that made it
    // is not needed afterwards.
    std::unique_ptr<session::FrameClock> frames = m_frameClock ? m_frameClock() : nullptr;
    // Covers both cases without a frame clock: no maker was set, or the maker returned null.
    if (!frames)
        frames = std::make_unique<session::TimerFrameClock>(*m_clock);
    m_coalescer = std::make_shared<Frames>(*frames);
    // Needs m_coalescer in place, because the feed takes its own copy of the pointer.
    startFeed(m_core);
    std::stop_source publishing;
    m_publishTask = publishing;
    runtime::detach(publish(this, m_coalescer, m_core->meter(), *m_clock, publishing.get_token()), "ride frames",
                    runtime::lcSession);
    qCInfo(runtime::lcSession, "session attached %s", m_core->rideId().toString().c_str());
    // Sent last, so whoever reacts to it finds program, chart, cues and tasks already set up.
    emit coreChanged();
}

void SessionModel::startFeed(std::shared_ptr<session::SessionCore> core)
{
    std::stop_source feeding;
    m_feedTask = feeding;
    // Captures shared pointers and not the model, because it runs on the session's home and may
    // outlast the ride's stay here. The time given with each push is the start of the latency that
    // publish() measures.
    auto feed = [core = std::move(core), coalescer = m_coalescer, clock = m_clock,
                 stop = feeding.get_token()]() -> QCoro::Task<> {
        try {
            while (auto s = co_await core->snapshots().next(stop))
                coalescer->push(std::move(*s), clock->now());
        } catch (const runtime::CancelledError &) {
        }
        // Reached both when the snapshots end and when the feed is cancelled.
        coalescer->cancel();
    };
    runtime::detach(runtime::callOn(m_sessionHome, std::move(feed)), "ride feed", runtime::lcSession);
}

// Static, with a weak pointer to the model, because the model may be deleted while this waits for
// a frame.
QCoro::Task<> SessionModel::publish(QPointer<SessionModel> self, std::shared_ptr<Frames> coalescer,
                                    std::shared_ptr<session::LatencyMeter> meter, runtime::Clock &clock,
                                    std::stop_token stop)
{
    try {
        while (auto frame = co_await coalescer->output().next(stop)) {
            // m_core alone would not do: after a quick detach and attach it is set again, for
            // another ride. The stop token belongs to this ride and tells the two apart.
            if (!self || stop.stop_requested() || !self->m_core)
                co_return;
            self->receive(frame->value);
            // Taken after receive(), so the figure includes the time the fields, chart and cues
            // needed for this frame.
            meter->record(session::LatencyMeter::Stage::snapshotToFrame, clock.now() - frame->receivedAt);
        }
    } catch (const runtime::CancelledError &) {
    }
}

void SessionModel::receive(const session::Snapshot &s)
{
    setSnapshot(s);
    if (ChartHistory::append(m_history, s))
        emit historyChanged();
    // The sound setting is passed with each frame, so a change of audioOn counts from the next
    // snapshot on.
    m_cues->receive(s, m_audioOn);
}

void SessionModel::detach()
{
    // Both tasks are told to stop before the coalescer is cancelled and the ride's state is
    // cleared.
    if (m_feedTask)
        m_feedTask->request_stop();
    if (m_publishTask)
        m_publishTask->request_stop();
    if (m_coalescer)
        m_coalescer->cancel();
    m_feedTask.reset();
    m_publishTask.reset();
    m_coalescer.reset();
    m_sleepObserver.reset();
    m_activity.reset();
    m_cues->detach();
    // Remembered now because m_core is empty by the time the signal is due. Without a ride,
    // detach() sends no coreChanged.
    const bool had = m_core != nullptr;
    // Replaced only when a ride is really let go, so a second detach() does not lose the wind-down
    // that windDown() waits for.
    if (m_core)
        m_windDown = m_core->windDown();
    m_core.reset();
    // With the session gone isRecording() is false, so listeners hear of the end here; the call
    // inside setSnapshot() then finds nothing new.
    followRecording();
    setProgram(std::nullopt);
    setSnapshot(std::nullopt);
    if (!m_history.empty()) {
        m_history.clear();
        emit historyChanged();
    }
    setFinishing(false);
    setFuelMissingReason(std::nullopt);
    if (had)
        emit coreChanged();
}

QCoro::Task<void> SessionModel::windDown()
{
    if (!m_windDown)
        co_return;
    // A copy, so a ride let go during the wait may replace the member without changing what this
    // call waits for.
    const runtime::Completion<> down = *m_windDown;
    try {
        auto waiting = runtime::withTimeout(*m_clock, windDownLimit, [down](std::stop_token stop) -> QCoro::Task<void> {
            co_await down.wait(stop);
        });
        co_await std::move(waiting);
    } catch (const runtime::TimeoutError &) {
        // Running out of time is only logged; the caller goes on as if the ride had wound down.
        qCWarning(runtime::lcSession, "the last ride did not wind down in time");
    }
}

// Rethrows the error to sort it by type. The pointer must not be null, as std::rethrow_exception
// requires an exception.
std::string SessionModel::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const session::SessionError &e) {
        switch (e.kind()) {
        case session::SessionError::Kind::fitVerificationFailed:
            return "No se pudo verificar el archivo FIT: la sesión sigue en el equipo, inténtalo de nuevo.";
        case session::SessionError::Kind::storage:
            return "Error de escritura: " + e.argument();
        case session::SessionError::Kind::notActive:
            return "La sesión ya terminó.";
        }
        // For a SessionError whose kind has no text of its own above.
        return std::string("No se pudo completar: ") + e.what();
    } catch (const std::exception &e) {
        return std::string("No se pudo completar: ") + e.what();
    } catch (...) {
        return "No se pudo completar: error desconocido";
    }
}

QCoro::Task<store::RideRecord> SessionModel::finish()
{
    if (!m_core)
        throw session::SessionError::notActive();
    // From here run() drops commands, so none is sent after the ride's end has been asked for.
    setFinishing(true);
    // Keeps the session alive across the wait and remembers which ride is being finished, even if
    // m_core changes meanwhile.
    const std::shared_ptr<session::SessionCore> core = m_core;
    std::exception_ptr failure;
    std::optional<store::RideRecord> record;
    try {
        auto finishing = runtime::callOn(core.get(), [core] { return core->finish(); });
        record = (co_await std::move(finishing)).record;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Lets commands through again, since the ride stays attached and finishing may be retried.
        // On success detach() clears the flag.
        setFinishing(false);
        setErrorText(describe(failure));
        std::rethrow_exception(failure);
    }
    qCInfo(runtime::lcSession, "ride saved %s", record->id.toString().c_str());
    // Another ride may have been attached during the wait; it must not be let go in place of this
    // one.
    if (m_core == core)
        detach();
    co_return std::move(*record);
}

QCoro::Task<> SessionModel::discard()
{
    if (!m_core)
        throw session::SessionError::notActive();
    // Held for the same reasons as in finish(): the session must last through the wait, and only
    // this ride may be detached afterwards.
    const std::shared_ptr<session::SessionCore> core = m_core;
    std::exception_ptr failure;
    try {
        auto discarding = runtime::callOn(core.get(), [core] { return core->discard(); });
        co_await std::move(discarding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setErrorText(describe(failure));
        std::rethrow_exception(failure);
    }
    qCInfo(runtime::lcSession, "ride discarded %s", core->rideId().toString().c_str());
    if (m_core == core)
        detach();
}

void SessionModel::run(Body body)
{
    if (!m_core || m_isFinishing)
        return;
    // Stamped before the hop to the session, so a delay on the way does not move the moment of the
    // key press.
    const runtime::MonotonicTime issuedAt = m_clock->now();
    runtime::detach(
        [core = m_core, body = std::move(body), issuedAt]() -> QCoro::Task<> {
            // The command holds the session itself, so it can still be delivered if the ride is
            // let go in between.
            auto sending = runtime::callOn(core.get(), [core, body, issuedAt] { body(*core, issuedAt); });
            co_await std::move(sending);
        },
        "ride command", runtime::lcSession);
}

void SessionModel::start()
{
    // Like the commands below, the body runs through the session's object, so it captures plain
    // values and does not touch the model.
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.start(at); });
}

void SessionModel::toggle()
{
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.toggle(at); });
}

void SessionModel::skip()
{
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.skip(at); });
}

void SessionModel::extend()
{
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.extend(at); });
}

void SessionModel::repeatStep()
{
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.repeat(at); });
}

void SessionModel::lap()
{
    run([](session::SessionCore &c, runtime::MonotonicTime at) { c.lap(at); });
}

void SessionModel::bumpIntensity(int step)
{
    run([step](session::SessionCore &c, runtime::MonotonicTime at) { c.bumpIntensity(step, at); });
}

void SessionModel::bumpLoad(int step)
{
    // Chosen from the snapshot on screen, so the key changes the load the athlete is looking at.
    // Before the first snapshot a step goes to the watts.
    const auto load = RideCommands::load(m_snapshot);
    if (!load)
        return;
    switch (*load) {
    case RideCommands::Load::watts:
        run([step](session::SessionCore &c, runtime::MonotonicTime at) { c.bumpWatts(step, at); });
        break;
    case RideCommands::Load::grade:
        run([step](session::SessionCore &c, runtime::MonotonicTime at) { c.bumpGrade(step, at); });
        break;
    case RideCommands::Load::resistance:
        run([step](session::SessionCore &c, runtime::MonotonicTime at) { c.bumpResistance(step, at); });
        break;
    }
}

void SessionModel::cycleMode()
{
    const auto change = RideCommands::nextMode(m_snapshot);
    // Nothing to change, as in a maximal-effort step; the key is ignored.
    if (!change)
        return;
    // The variant holds either a test's control or a control mode, so when it is not the first,
    // std::get can take the second without failing.
    if (const auto *test = std::get_if<session::TestControl>(&*change))
        setTestControl(*test);
    else
        setMode(std::get<store::ControlMode>(*change));
}

void SessionModel::setMode(store::ControlMode mode)
{
    run([mode](session::SessionCore &c, runtime::MonotonicTime at) { c.setMode(mode, at); });
}

void SessionModel::setTestControl(session::TestControl control)
{
    run([control](session::SessionCore &c, runtime::MonotonicTime at) { c.setTestControl(control, at); });
}

void SessionModel::setPowerSource(session::PowerSource source)
{
    run([source](session::SessionCore &c, runtime::MonotonicTime at) { c.setPowerSource(source, at); });
}

void SessionModel::setPowerMatch(bool on)
{
    run([on](session::SessionCore &c, runtime::MonotonicTime at) { c.setPowerMatch(on, at); });
}

void SessionModel::setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot)
{
    run([metric, slot](session::SessionCore &c, runtime::MonotonicTime at) { c.setPrimary(metric, slot, at); });
}

void SessionModel::setRoomTemp(std::optional<double> celsius)
{
    // The one command here that leaves the stamp unused; an empty value is passed on as it is.
    run([celsius](session::SessionCore &c, runtime::MonotonicTime) { c.setRoomTemp(celsius); });
}

void SessionModel::testSound() { m_cues->testSound(); }

} // namespace taldo::app
