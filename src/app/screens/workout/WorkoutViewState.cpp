/*
 * Drives the ride screen: it turns the session's snapshot and program into header, banners,
 * controls, tiles and strip, and turns presses and keys into session calls. Nearly all changes end
 * in refresh(), which picks the content to show, rebuilds the faces and announces those that
 * differ. The preferences feed the key map and the tile choices; a change made here is applied
 * first and saved afterwards by a detached task. A queued launch needs both app and session, so
 * both setters try to take it.
 */
#include "app/screens/workout/WorkoutViewState.h"

#include "app/models/AppModel.h"
#include "app/screens/workout/FullScreen.h"
#include "app/screens/workout/RideStrip.h"
#include "app/screens/workout/RideTiles.h"
#include "app/session/SessionModel.h"
#include "app/support/ViewValues.h"
#include "runtime/Tasks.h"
#include "session/PowerSource.h"

#include <QJSEngine>
#include <QWindow>

namespace taldo::app {

namespace {


QVariantMap chipMap(const RideHeader::Chip &chip)
{
    return {{QStringLiteral("text"), qs(chip.text)},
            {QStringLiteral("tone"), static_cast<int>(chip.tone)},
            {QStringLiteral("tooltip"), qs(chip.tooltip)}};
}

// The command travels to QML as a number and comes back through press() or confirmPress(), which
// cast it to the enum of their own bar.
QVariantMap buttonMap(int command, const WorkoutButton &button)
{
    return {{QStringLiteral("command"), command},
            {QStringLiteral("title"), button.shownTitle()},
            {QStringLiteral("tone"), static_cast<int>(button.tone)},
            {QStringLiteral("enabled"), button.enabled}};
}

QVariantList buttonList(const std::vector<ControlsBar::Entry> &entries)
{
    QVariantList out;
    for (const auto &entry : entries) {
        QVariantMap button = buttonMap(static_cast<int>(entry.command), entry.button);
        button.insert(QStringLiteral("spoken"), QString::fromStdString(ControlsBar::spoken(entry)));
        out.append(button);
    }
    return out;
}

design::ColorScheme schemeOf(const Cockpit &cockpit)
{
    return cockpit.scheme() == 0 ? design::ColorScheme::light : design::ColorScheme::dark;
}

// Stores the value and tells whether it differed. Callers emit on true, so a refresh that changes
// nothing stays quiet, and a slot reading the field already finds the new value.
template <class T>
bool assign(T &field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

WorkoutViewState::WorkoutViewState(QObject *parent)
    : QObject(parent), m_keys(m_rideWindow, [this](ShortcutAction action) { perform(action); })
{
    // The cockpit is a member of this object, so the JavaScript engine must not claim it and
    // delete it.
    QJSEngine::setObjectOwnership(&m_cockpit, QJSEngine::CppOwnership);
    // Keys and legend start from the default preferences, so both are usable before the stored
    // ones have loaded.
    m_keys.setMap(ShortcutMap{m_prefs.shortcuts});
    m_legend = m_keys.map().legend().toUpper();
    connect(&m_cockpit, &Cockpit::tileTapped, this, &WorkoutViewState::tileTapped);
    connect(&m_cockpit, &Cockpit::schemeChanged, this, &WorkoutViewState::refresh);
}

WorkoutViewState::~WorkoutViewState()
{
    // The members are destroyed before QObject drops its connections. Cutting the links here keeps
    // a signal sent in between from running a slot on members that are gone.
    for (const auto &link : m_appLinks)
        disconnect(link);
    for (const auto &link : m_sessionLinks)
        disconnect(link);
}

void WorkoutViewState::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    for (const auto &link : m_appLinks)
        disconnect(link);
    m_appLinks.clear();
    m_app = app;
    if (app) {
        m_appLinks.push_back(connect(app, &AppModel::pendingLaunchChanged, this, &WorkoutViewState::takeLaunch));
        m_appLinks.push_back(connect(app, &AppModel::settingsChanged, this, &WorkoutViewState::loadPrefs));
        m_appLinks.push_back(connect(app, &AppModel::fixedGearsChanged, this, &WorkoutViewState::refresh));
    }
    emit appChanged();
    loadPrefs();
    // A launch may have been queued before this app was set, in which case its change signal has
    // already passed.
    takeLaunch();
    refresh();
}

void WorkoutViewState::setSession(SessionModel *session)
{
    if (session == m_session)
        return;
    for (const auto &link : m_sessionLinks)
        disconnect(link);
    m_sessionLinks.clear();
    m_session = session;
    if (session) {
        m_sessionLinks.push_back(connect(session, &RideHost::coreChanged, this, &WorkoutViewState::refresh));
        using Signal = void (SessionModel::*)();
        // These changes share one slot: refresh() compares the faces itself, so it does not matter
        // which signal arrived or how many came together.
        for (const Signal signal : {&SessionModel::programChanged, &SessionModel::snapshotChanged,
                                    &SessionModel::historyChanged, &SessionModel::countdownChanged,
                                    &SessionModel::isFinishingChanged, &SessionModel::errorTextChanged,
                                    &SessionModel::audioOnChanged, &SessionModel::fuelMissingReasonChanged})
            m_sessionLinks.push_back(connect(session, signal, this, &WorkoutViewState::refresh));
    }
    emit sessionChanged();
    takeLaunch();
    refresh();
}

// ---- view state ---------------------------------------------------------------

void WorkoutViewState::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_isFullScreen)
        return;
    m_isFullScreen = fullScreen;
    emit isFullScreenChanged();
    // relayout() refreshes only when the layout comes out different, while the controls depend on
    // the full screen flag itself, hence the refresh that follows.
    relayout();
    refresh();
}

void WorkoutViewState::setConfirm(Confirm confirm)
{
    if (confirm == m_confirm)
        return;
    m_confirm = confirm;
    emit confirmChanged();
    updateConfirmBar();
}

void WorkoutViewState::setShowSettings(bool show)
{
    if (show == m_showSettings)
        return;
    m_showSettings = show;
    emit showSettingsChanged();
}

void WorkoutViewState::setCadenceInfoOpen(bool open)
{
    if (open == m_cadenceInfoOpen)
        return;
    m_cadenceInfoOpen = open;
    emit cadenceInfoOpenChanged();
}

void WorkoutViewState::setFrameSize(QSizeF size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    relayout();
}

void WorkoutViewState::setBannersHeight(qreal height) { setMeasured(m_bannersHeight, height); }
void WorkoutViewState::setConfirmHeight(qreal height) { setMeasured(m_confirmHeight, height); }
void WorkoutViewState::setHeaderHeight(qreal height) { setMeasured(m_headerHeight, height); }

void WorkoutViewState::setMeasured(qreal &slot, qreal height)
{
    // qFuzzyCompare compares relative to the values and does not work against zero, and these
    // heights are zero when nothing shows. Adding 1 to both sides makes 0 against 0 compare as 1
    // against 1. An unchanged height ends here without a new layout.
    if (qFuzzyCompare(height + 1, slot + 1))
        return;
    slot = height;
    relayout();
}

void WorkoutViewState::relayout()
{
    const qreal p = padding();
    // Padding is taken from both sides, and banners and question from the height. A 1200 × 800
    // frame with padding 20 and 40 of banners leaves 1160 × 720. The header is not subtracted
    // here; its height goes to forAvailable() separately.
    const QSizeF available(m_frameSize.width() - 2 * p,
                           m_frameSize.height() - 2 * p - m_bannersHeight - m_confirmHeight);
    const auto layout = design::WorkoutLayout::forAvailable(available, m_isFullScreen, m_headerHeight);
    if (layout == m_layout) {
        // The measured inputs still changed: the frame's own size and padding follow them.
        emit layoutChanged();
        return;
    }
    m_layout = layout;
    m_cockpit.setLayout(layout);
    emit layoutChanged();
    // The header and the tiles are made with sizes from m_layout, so they have to be made again.
    refresh();
}

QVariantMap WorkoutViewState::layoutMap() const
{
    const auto &l = m_layout;
    return {{QStringLiteral("row1"), l.row1},
            {QStringLiteral("row2"), l.row2},
            {QStringLiteral("strip"), l.strip},
            {QStringLiteral("chart"), l.chart},
            {QStringLiteral("profile"), l.profile},
            {QStringLiteral("big"), l.big},
            {QStringLiteral("mid"), l.mid},
            {QStringLiteral("small"), l.small},
            {QStringLiteral("spacing"), l.spacing},
            {QStringLiteral("title"), l.text.title},
            {QStringLiteral("label"), l.text.label},
            {QStringLiteral("note"), l.text.note},
            {QStringLiteral("control"), l.text.control},
            {QStringLiteral("legend"), l.text.legend},
            {QStringLiteral("controlHeight"), design::WorkoutLayout::controlHeight(l.text.control)},
            {QStringLiteral("dangerHeight"), design::WorkoutLayout::dangerHeight(l.text.control)}};
}

// ---- what shows -----------------------------------------------------------------

bool WorkoutViewState::updateContent()
{
    // Without a core the chooser shows. With a core, the cockpit needs both a snapshot and a
    // program; until both are there the content is starting. refreshCockpit() relies on this when
    // it dereferences the two.
    Content content = Content::setup;
    if (m_session && m_session->hasCore())
        content = m_session->snapshot() && m_session->program() ? Content::cockpit : Content::starting;
    if (content == m_content)
        return false;
    const bool cockpitShown = content == Content::cockpit;
    // Stored before seedChoices(), which may call refresh() and so come back into this method. The
    // nested call then finds the content unchanged and does not seed or install the keys a second
    // time.
    m_content = content;
    if (cockpitShown) {
        seedChoices();
        // Forgetting the sensors makes the next cockpit refresh look at the batteries even when
        // the readings equal those of an earlier ride.
        m_announcedSensors.reset();
        m_keys.install();
    } else {
        m_keys.remove();
        // Resets the announcer as the cockpit goes, so the next ride does not inherit what was
        // announced in this one.
        m_lowBattery = {};
    }
    return true;
}

void WorkoutViewState::refresh()
{
    // The faces are made before the new content is announced, so that a
    // cockpit shown for it already has them.
    const bool contentMoved = updateContent();
    // Updated whatever the content is, since the bar depends on the open question and on whether
    // the ride is finishing, not on the cockpit.
    updateConfirmBar();
    if (m_content == Content::cockpit)
        refreshCockpit();
    if (contentMoved)
        emit contentChanged();
}

void WorkoutViewState::refreshCockpit()
{
    // Both pointers are set here because refresh() calls this only for the cockpit content.
    const session::Snapshot &s = *m_session->snapshot();
    const core::TrainerProgram &program = *m_session->program();
    const auto scheme = schemeOf(m_cockpit);

    // Snapshots change far more often than the program, so the rules are derived and the cockpit's
    // program set only when the program itself differs.
    if (!m_program || *m_program != program) {
        m_program = program;
        m_rules = program.liveRules();
        m_cockpit.setProgram(program);
    }
    // The sensors are compared as a whole: a snapshot that moves only other values does not reach
    // the battery check.
    if (!m_announcedSensors || *m_announcedSensors != s.sensors) {
        m_announcedSensors = s.sensors;
        announceLowBattery(s);
    }

    // The face is wrapped in an optional because the field is empty until the first cockpit
    // refresh; empty differs from any header, so the first one is announced.
    if (assign(m_header, std::optional(RideHeader::make(s, program, m_layout.text))))
        emit headerChanged();
    if (assign(m_banners, BannerItem::items(s, m_session->errorText())))
        emit bannersChanged();
    if (assign(m_controls, std::optional(ControlsBar::make(s, m_session->isFinishing(), m_session->audioOn(),
                                                            m_rules, m_isFullScreen))))
        emit controlsChanged();

    const auto choice = [this](session::Channel channel) -> std::optional<session::TileChoice> {
        // A channel without a stored choice passes nullopt, which leaves the pick to RideTiles.
        const auto it = m_choices.find(channel);
        return it != m_choices.end() ? std::optional(it->second) : std::nullopt;
    };
    static const FixedGears noGears;
    const auto hr = RideTiles::hr(s, program, choice(session::Channel::hr), m_layout.mid, m_layout.text, scheme);
    // A heart rate tile without a band stores a default ZoneBand, so losing the band is a change
    // like any other and is announced.
    if (assign(m_hrBand, hr.band.value_or(ZoneBand{})))
        emit hrBandChanged();
    // The frame is filled completely before it is handed over, so tiles, strip, history and
    // countdown come from the same refresh. The tiles keep a fixed order: cadence, heart rate,
    // total, lap.
    CockpitFrame frame;
    frame.snapshot = s;
    frame.countdown = m_session->countdown();
    frame.history = m_session->history();
    frame.tiles = {RideTiles::cadence(s, choice(session::Channel::cadence), m_app ? m_app->fixedGears() : noGears,
                                      m_layout.mid, scheme),
                   hr.tile, RideTiles::total(s, program, m_layout.mid), RideTiles::lap(s, m_layout.mid)};
    frame.strip = RideStrip::metrics(s, program, m_session->fuelMissingReason());
    m_cockpit.setFrame(frame);
}

void WorkoutViewState::updateConfirmBar()
{
    const bool finishing = m_session && m_session->isFinishing();
    if (assign(m_confirmBar, ConfirmBar::make(m_confirm, finishing)))
        emit confirmBarChanged();
}

QVariantMap WorkoutViewState::headerMap() const
{
    // Empty until the cockpit has been refreshed once. The keys maxEffort and powerMatch are
    // present only when the header has them, so their absence is what says there is nothing to
    // show.
    if (!m_header)
        return {};
    const auto &h = *m_header;
    QVariantList badges;
    for (const auto &badge : h.badges)
        badges.append(QVariantMap{{QStringLiteral("slot"), qs(badge.slot.id())},
                                  {QStringLiteral("percent"), static_cast<qint64>(badge.percent)},
                                  {QStringLiteral("tooltip"), qs(badge.tooltip)}});
    QVariantList backups;
    for (const auto &chip : h.backups)
        backups.append(chipMap(chip));
    QVariantMap out{{QStringLiteral("title"), qs(h.title)},
                    {QStringLiteral("chipSize"), h.chipSize},
                    {QStringLiteral("mode"), chipMap(h.mode)},
                    {QStringLiteral("badges"), badges},
                    {QStringLiteral("backups"), backups}};
    if (h.maxEffort)
        out.insert(QStringLiteral("maxEffort"), chipMap(*h.maxEffort));
    if (h.powerMatch) {
        QVariantMap button = chipMap(h.powerMatch->chip);
        button.insert(QStringLiteral("value"), qs(h.powerMatch->accessibilityValue));
        out.insert(QStringLiteral("powerMatch"), button);
    }
    return out;
}

QVariantList WorkoutViewState::bannersList() const
{
    QVariantList out;
    for (const auto &item : m_banners)
        out.append(QVariantMap{{QStringLiteral("text"), qs(item.text)},
                               {QStringLiteral("tone"), static_cast<int>(item.tone)},
                               {QStringLiteral("action"), item.actionTitle() ? qs(*item.actionTitle()) : QString()}});
    return out;
}

QVariantMap WorkoutViewState::controlsMap() const
{
    if (!m_controls)
        return {};
    const auto &bar = *m_controls;
    QVariantList options;
    for (const auto &label : bar.picker.labels)
        options.append(qs(label).toUpper());
    // The full screen button is passed through buttonList() as a list of one, so it gets the same
    // "spoken" entry as the others.
    return {{QStringLiteral("first"), buttonList(bar.first)},
            {QStringLiteral("firstTrailing"), buttonList(bar.firstTrailing)},
            {QStringLiteral("second"), buttonList(bar.second)},
            {QStringLiteral("options"), options},
            {QStringLiteral("selected"), static_cast<int>(bar.picker.selected)},
            {QStringLiteral("pickerEnabled"), bar.picker.enabled},
            {QStringLiteral("pickerName"), qs(bar.picker.accessibilityName)},
            {QStringLiteral("fullScreen"), buttonList({bar.fullScreen}).constFirst()}};
}

QVariantMap WorkoutViewState::confirmBarMap() const
{
    if (!m_confirmBar)
        return {};
    QVariantList buttons;
    for (const auto &entry : m_confirmBar->buttons)
        buttons.append(buttonMap(static_cast<int>(entry.command), entry.button));
    return {{QStringLiteral("question"), qs(m_confirmBar->question)}, {QStringLiteral("buttons"), buttons}};
}

// ---- preferences ----------------------------------------------------------------

void WorkoutViewState::setPrefs(TrainingPreferences prefs)
{
    if (prefs == m_prefs)
        return;
    // This changes only what the screen holds. Saving and telling the session are left to the
    // callers, so the load can use this method without writing back what it has just read.
    m_prefs = std::move(prefs);
    m_keys.setMap(ShortcutMap{m_prefs.shortcuts});
    if (assign(m_legend, m_keys.map().legend().toUpper()))
        emit legendChanged();
    emit prefsChanged();
}

void WorkoutViewState::loadPrefs()
{
    if (!m_app || !m_app->settings()) {
        // With no settings to read, the tiles are still seeded from the preferences in hand.
        seedChoices();
        return;
    }
    const store::SettingsRepository settings = *m_app->settings();
    // A change made on the screen while the load runs (a tap on SONIDO as the
    // ride comes up) is kept over what the load brings: its save may come
    // after the load's reads, or fail, and the screen would show, and then
    // toggle, a value the ride no longer has.
    runtime::detach(
        [self = QPointer(this), settings, base = m_prefs]() -> QCoro::Task<void> {
            auto loaded = co_await TrainingPreferences::load(settings);
            if (!self)
                co_return;
            self->setPrefs(self->m_prefs.changesOver(base, std::move(loaded)));
            // Runs after setPrefs() because it reads the tile sources from m_prefs.
            self->seedChoices();
        },
        "load ride preferences");
}

void WorkoutViewState::save(const TrainingPreferences &previous)
{
    if (!m_app || !m_app->settings())
        return;
    runtime::detach(
        [settings = *m_app->settings(), next = m_prefs, previous]() -> QCoro::Task<void> {
            co_await next.save(settings, previous);
        },
        "save ride preferences");
}

void WorkoutViewState::updatePrefs(const std::function<void(TrainingPreferences &)> &change)
{
    // The change is made on a copy, so setPrefs() can compare it with m_prefs and announce it. The
    // old value is kept because save() needs both.
    const TrainingPreferences old = m_prefs;
    TrainingPreferences next = m_prefs;
    change(next);
    setPrefs(std::move(next));
    save(old);
}

void WorkoutViewState::changePrefs(TrainingPreferences next)
{
    const TrainingPreferences old = m_prefs;
    setPrefs(std::move(next));
    // Only settings that differ are sent on, so changing one of them does not set the others on
    // the session again. setPrefs() has run by now, hence the comparison with old. Without a
    // session the change is still stored and saved.
    if (m_session) {
        if (m_prefs.powerSource != old.powerSource)
            m_session->setPowerSource(m_prefs.powerSource == PowerSourceSetting::meter ? session::PowerSource::meter
                                                                                       : session::PowerSource::trainer);
        if (m_prefs.powerMatch != old.powerMatch)
            m_session->setPowerMatch(m_prefs.powerMatch);
        if (m_prefs.audio != old.audio)
            m_session->setAudioOn(m_prefs.audio);
    }
    save(old);
}

void WorkoutViewState::seedChoices()
{
    auto choices = TileChoices::seed(m_prefs.tileSources);
    // Equal choices stop here, which spares a refresh and ends the round trip when updateContent()
    // seeds from inside one.
    if (choices == m_choices)
        return;
    m_choices = std::move(choices);
    m_cockpit.setChoices(m_choices);
    refresh();
}

void WorkoutViewState::cycle(session::Channel channel)
{
    // Only the cockpit content guarantees the snapshot dereferenced below.
    if (m_content != Content::cockpit)
        return;
    const auto next = TileChoices::next(channel, *m_session->snapshot(), m_choices);
    if (!next)
        return;
    m_choices[channel] = *next;
    m_cockpit.setChoices(m_choices);
    // Stored as text under the channel's name, the form TileChoices::seed() parses back. m_choices
    // is updated first, so a later seed from these preferences finds the same choices.
    updatePrefs([&](TrainingPreferences &p) { p.tileSources[std::string(core::toString(channel))] = next->text(); });
    refresh();
}

void WorkoutViewState::toggleSound()
{
    // The preference is flipped first and the session then follows m_prefs, so the two agree. The
    // test sound is played only when sound has just been turned on.
    updatePrefs([](TrainingPreferences &p) { p.audio = !p.audio; });
    if (!m_session)
        return;
    m_session->setAudioOn(m_prefs.audio);
    if (m_prefs.audio)
        m_session->testSound();
}

void WorkoutViewState::togglePowerMatch(bool on)
{
    updatePrefs([on](TrainingPreferences &p) { p.powerMatch = on; });
    if (m_session)
        m_session->setPowerMatch(on);
}

void WorkoutViewState::announceLowBattery(const session::Snapshot &snapshot)
{
    // announce() may return no text, and then the app's banner is left as it is. This banner
    // belongs to the app, apart from the ride's own m_banners.
    if (const auto text = m_lowBattery.announce(snapshot); text && m_app)
        m_app->setBanner(BannerLine{*text, design::ChipTone::warn});
}

// ---- launches -------------------------------------------------------------------

void WorkoutViewState::takeLaunch()
{
    if (!m_app || !m_session || !m_app->pendingLaunch())
        return;
    WorkoutLaunch launch = *m_app->pendingLaunch();
    // Taken off the app before anything else happens. This method is linked to
    // pendingLaunchChanged, so a call arriving again finds no launch and the ride is started once.
    m_app->setPendingLaunch(std::nullopt);
    // A ride is already attached: the queued launch is dropped, not kept for later, and the error
    // text says why.
    if (m_session->hasCore()) {
        m_session->setErrorText("Ya hay una sesión en curso: termínala antes de empezar otra.");
        return;
    }
    runtime::detach(
        [app = m_app, launch = std::move(launch)]() -> QCoro::Task<void> {
            if (app)
                co_await app->startWorkout(launch);
        },
        "start a queued ride");
}

// ---- commands ---------------------------------------------------------------------

void WorkoutViewState::perform(ShortcutAction action)
{
    using A = ShortcutAction;
    // A key acts only where the control it stands for would.
    if (!m_controls || !m_controls->allows(action))
        return;
    // These three actions do not need a session and return here. The rest fall through to the
    // second switch, after the session has been checked.
    switch (action) {
    case A::fullscreen:
        FullScreen::toggle();
        return;
    case A::finish:
        // Opens the question only; the ride is finished by confirmPress() once it is answered.
        setConfirm(Confirm::finish);
        return;
    case A::sidebar:
        if (m_app)
            m_app->setSidebarPeek(!m_app->sidebarPeek());
        return;
    default:
        break;
    }
    if (!m_session)
        return;
    switch (action) {
    case A::togglePause: m_session->toggle(); break;
    case A::intensityUp: m_session->bumpIntensity(+1); break;
    case A::intensityDown: m_session->bumpIntensity(-1); break;
    case A::powerUp: m_session->bumpLoad(+1); break;
    case A::powerDown: m_session->bumpLoad(-1); break;
    case A::skip: m_session->skip(); break;
    case A::extend: m_session->extend(); break;
    case A::repeatStep: m_session->repeatStep(); break;
    case A::lap: m_session->lap(); break;
    case A::mode: m_session->cycleMode(); break;
    default: break;
    }
}

void WorkoutViewState::press(int command)
{
    if (!m_controls || !m_session)
        return;
    using C = ControlsBar::Command;
    const auto c = static_cast<C>(command);
    // The button's state is checked again here, against the controls as they are now, so a press
    // on a disabled command does nothing.
    if (!m_controls->enabled(c))
        return;
    switch (c) {
    case C::toggle: m_session->toggle(); break;
    case C::skip: m_session->skip(); break;
    case C::extend: m_session->extend(); break;
    case C::repeatStep: m_session->repeatStep(); break;
    case C::lap: m_session->lap(); break;
    case C::sound: toggleSound(); break;
    case C::cancel:
        // Cancel discards at once, without asking, so a finish question still open is closed
        // first.
        setConfirm(Confirm::none);
        runtime::detach(
            [app = m_app]() -> QCoro::Task<void> {
                if (app)
                    co_await app->discardActive();
            },
            "discard the ride");
        break;
    case C::finish: setConfirm(Confirm::finish); break;
    case C::intensityDown: m_session->bumpIntensity(-1); break;
    case C::intensityUp: m_session->bumpIntensity(+1); break;
    case C::loadDown: m_session->bumpLoad(-1); break;
    case C::loadUp: m_session->bumpLoad(+1); break;
    case C::fullScreen: FullScreen::toggle(); break;
    }
}

void WorkoutViewState::pick(int option)
{
    // A negative option, such as "nothing selected", would become a huge index in the cast below.
    if (!m_controls || !m_session || !m_controls->picker.enabled || option < 0)
        return;
    const auto index = static_cast<std::size_t>(option);
    // The same picker serves two purposes: testControl decides whether the index is read as a test
    // control or as a mode.
    if (m_controls->testControl)
        m_session->setTestControl(SegmentPicker::testControlAt(index));
    else
        m_session->setMode(SegmentPicker::modeAt(index));
}

void WorkoutViewState::confirmPress(int command)
{
    if (!m_confirmBar)
        return;
    using C = ConfirmBar::Command;
    const auto c = static_cast<C>(command);
    const auto entry = std::find_if(m_confirmBar->buttons.begin(), m_confirmBar->buttons.end(),
                                    [c](const ConfirmBar::Entry &e) { return e.command == c; });
    // A command counts only if the question now open offers it and its button is enabled. This
    // also covers numbers that match no command.
    if (entry == m_confirmBar->buttons.end() || !entry->button.enabled)
        return;
    // setConfirm() rebuilds m_confirmBar, so entry must not be used from here on; the rest works
    // from c, which is a copy.
    setConfirm(ConfirmBar::after(c));
    // Any other answer only moves to another question or closes this one, and the ride goes on.
    if (c != C::finishAndSave && c != C::discard)
        return;
    runtime::detach(
        [app = m_app, finish = c == C::finishAndSave]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            if (finish)
                co_await app->finishActive();
            else
                co_await app->discardActive();
        },
        c == C::finishAndSave ? "finish the ride" : "discard the ride");
}

void WorkoutViewState::bannerAction(int index)
{
    // The index is a position in m_banners, the same order bannersList() gives. It is checked
    // because the list may have become shorter since it was shown.
    if (!m_session || index < 0 || static_cast<std::size_t>(index) >= m_banners.size())
        return;
    switch (m_banners[static_cast<std::size_t>(index)].action) {
    case BannerItem::Action::resume: m_session->start(); break;
    // Clearing the session's error text is enough: its change signal is linked to refresh(), which
    // makes the banners again.
    case BannerItem::Action::close: m_session->setErrorText(std::nullopt); break;
    case BannerItem::Action::none: break;
    }
}

void WorkoutViewState::powerMatchPressed()
{
    // The new value is the opposite of what the header shows, not of the stored preference, so the
    // press does what the athlete sees.
    if (m_header && m_header->powerMatch)
        togglePowerMatch(!m_header->powerMatch->on);
}

void WorkoutViewState::tileTapped(int channel)
{
    // The range is checked before the cast, so a number outside 0 to 2 is ignored.
    if (channel >= 0 && channel <= 2)
        cycle(static_cast<session::Channel>(channel));
}

bool WorkoutViewState::keyPressed(int key, const QString &text, int modifiers, bool autoRepeat)
{
    if (m_content != Content::cockpit)
        return false;
    // Shortcuts go first, so an athlete who bound Escape to an action gets that action and not the
    // answer to the question. The return value tells the caller whether the key was used.
    if (m_keys.handle({key, text, Qt::KeyboardModifiers(modifiers), autoRepeat}))
        return true;
    // An Escape no shortcut took answers the finish question with the way
    // back to riding.
    if (key != Qt::Key_Escape || modifiers != Qt::NoModifier || autoRepeat || !m_confirmBar)
        return false;
    const auto back = m_confirmBar->escape();
    if (!back)
        return false;
    // Sent through confirmPress(), so Escape obeys the same enabled check as the button it stands
    // for. The key counts as used even when that check refuses it.
    confirmPress(static_cast<int>(*back));
    return true;
}

// Written into the holder that m_keys was given at construction, so the key handling sees the new
// window without being set up again.
void WorkoutViewState::setRideWindow(QWindow *window) { m_rideWindow->window = window; }

} // namespace taldo::app
