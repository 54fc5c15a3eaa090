/*
 * Presents the account, the training preferences, the shortcuts and the service addresses as plain
 * values for the page, and takes its edits back. A preference edit copies m_prefs, changes one
 * part and passes it to change(), which updates the page at once and saves in a detached task.
 * load() fills m_prefs for the current athlete, and m_loadedFor remembers whose they are, so that
 * nothing is saved before a load or for someone else. Address edits bypass this path and go
 * straight to the user defaults.
 */
#include "app/screens/account/SettingsScreen.h"

#include "app/screens/account/SettingsView.h"
#include "app/support/DropPolicySetting.h"
#include "app/support/PausePolicySetting.h"
#include "app/support/PowerSourceSetting.h"
#include "app/screens/workout/ShortcutMap.h"
#include "app/support/ViewValues.h"
#include "app/support/ShortcutAction.h"
#include "design/Theme.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <algorithm>
#include <cmath>

namespace taldo::app {

namespace {


// Texts come out in the array's order, so a position in the list is also the index that at() and
// indexOf() use.
template <class Array>
QStringList labels(const Array &values)
{
    QStringList out;
    for (const auto value : values)
        out.push_back(qs(label(value)));
    return out;
}

template <class Array>
int indexOf(const Array &values, typename Array::value_type value)
{
    // A value missing from the array gives its size, one past the last valid index.
    return static_cast<int>(std::find(values.begin(), values.end(), value) - values.begin());
}

template <class Array>
std::optional<typename Array::value_type> at(const Array &values, int index)
{
    // Indexes come from the page, so -1 or one past the end gives no value and the callers change
    // nothing.
    if (index < 0 || index >= static_cast<int>(values.size()))
        return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

// A chip the page shows only while the rule gives one.
QVariantMap chipMap(const std::optional<ChipText> &chip)
{
    // All three keys are present even for a hidden chip, so the page can read them without
    // checking.
    if (!chip)
        return {{"shown", false}, {"text", QString()}, {"tone", static_cast<int>(design::ChipTone::neutral)}};
    return {{"shown", true}, {"text", qs(chip->text)}, {"tone", static_cast<int>(chip->tone)}};
}

// Same order as themeLabels(); reordering one without the other would make the page choose a
// different theme than it names.
constexpr std::array<design::Theme, 3> themes{design::Theme::system, design::Theme::obsidiana, design::Theme::sal};

} // namespace

SettingsScreen::SettingsScreen(QObject *parent) : QObject(parent) {}

SettingsScreen::~SettingsScreen()
{
    // A load still waiting sees the stop and drops its result.
    if (m_load)
        m_load->request_stop();
}

void SettingsScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    if (m_app) {
        disconnect(m_app, nullptr, this, nullptr);
        // The host is a sender of its own, so disconnecting the app model does not cover it.
        disconnect(&m_app->host(), nullptr, this, nullptr);
    }
    m_app = app;
    if (m_app) {
        // The one signal here that reads the preferences again; the others just refresh what the
        // page shows. Setting the app does not itself load anything.
        connect(m_app, &AppModel::athleteIdChanged, this, &SettingsScreen::load);
        connect(m_app, &AppModel::authStateChanged, this, &SettingsScreen::viewChanged);
        connect(m_app, &AppModel::themeChanged, this, &SettingsScreen::viewChanged);
        connect(&m_app->host(), &RideHost::coreChanged, this, &SettingsScreen::viewChanged);
        connect(&m_app->host(), &RideHost::isStartingChanged, this, &SettingsScreen::viewChanged);
        // The account's note and buttons follow a ride as it starts running and ends.
        connect(&m_app->host(), &RideHost::recordingChanged, this, &SettingsScreen::viewChanged);
    }
    emit appChanged();
    emit viewChanged();
}

bool SettingsScreen::recording() const
{
    // A value set from outside wins, even false; without one the host decides.
    if (m_recording)
        return *m_recording;
    // The app model keeps the partition while a ride is attached, running
    // or not: the account row says so as soon as the ride is on screen,
    // rather than offer a sign-out that would only wait for its end.
    return m_app && (m_app->host().rideInProgress() || m_app->host().isRecording());
}

void SettingsScreen::setRecording(const QVariant &recording)
{
    // Null or undefined from the page removes the override, which is different from setting false.
    m_recording = recording.isNull() || !recording.isValid() ? std::nullopt : std::optional(recording.toBool());
    emit viewChanged();
}

// ---- account and theme ----

QString SettingsScreen::accountText() const
{
    return m_app ? qs(SettingsView::accountText(m_app->authState())) : QStringLiteral("Sin cuenta");
}
bool SettingsScreen::locked() const { return m_app && std::holds_alternative<sync::Locked>(m_app->authState()); }
QVariantMap SettingsScreen::lockedChip() const
{
    return chipMap(m_app ? SettingsView::lockedChip(m_app->authState()) : std::nullopt);
}
bool SettingsScreen::signedOut() const
{
    // Without an app model the page counts as signed out, in line with the text accountText()
    // gives then.
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}
QString SettingsScreen::accountNote() const
{
    if (!m_app)
        return {};
    return qs(SettingsView::accountNote(m_app->authState(), recording()).value_or(""));
}

bool SettingsScreen::accountEnabled() const { return SettingsView::accountEnabled(recording()); }

void SettingsScreen::signIn()
{
    // The page's button follows the same rule, but the call is checked again because a ride may
    // have started since.
    if (!m_app || !accountEnabled())
        return;
    // The route goes to home before the login is asked for, and is left alone when already there.
    if (m_app->route() != Route::home)
        m_app->setRoute(Route::home);
    m_app->showLogin();
}

void SettingsScreen::signOut()
{
    if (!m_app || !accountEnabled())
        return;
    runtime::detach(
        [app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            if (app)
                co_await app->signOut();
        },
        "settings.signOut");
}

int SettingsScreen::themeIndex() const { return m_app ? indexOf(themes, m_app->theme()) : 0; }
QStringList SettingsScreen::themeLabels() const { return {"Sistema", "Obsidiana", "Sal"}; }

void SettingsScreen::chooseTheme(int index)
{
    const auto theme = at(themes, index);
    if (!m_app || !theme)
        return;
    // The index is resolved to a theme before the task starts. The page is refreshed by the app
    // model's themeChanged, not from here.
    runtime::detach(
        [app = QPointer<AppModel>(m_app), theme = *theme]() -> QCoro::Task<void> {
            if (app)
                co_await app->setTheme(theme);
        },
        "settings.theme");
}

// ---- preferences ----

QStringList SettingsScreen::pauseLabels() const { return labels(allPausePolicies); }
QStringList SettingsScreen::modeLabels() const { return labels(allMaxEffortModes); }
QStringList SettingsScreen::powerSourceLabels() const { return labels(allPowerSources); }
QStringList SettingsScreen::powerMatchLabels() const { return {"Sí", "No"}; }
QStringList SettingsScreen::dropLabels() const { return labels(allDropPolicies); }

int SettingsScreen::pausePolicy() const { return indexOf(allPausePolicies, m_prefs.pausePolicy); }
int SettingsScreen::maxEffortMode() const { return indexOf(allMaxEffortModes, m_prefs.maxEffort.mode); }
int SettingsScreen::powerSource() const { return indexOf(allPowerSources, m_prefs.powerSource); }
int SettingsScreen::dropPolicy() const { return indexOf(allDropPolicies, m_prefs.dropPolicy); }
QString SettingsScreen::maxEffortText() const { return qs(SettingsView::maxEffortText(m_prefs.maxEffort)); }
QString SettingsScreen::retentionText() const { return qs(SettingsView::retentionText(m_prefs.retentionDays)); }

void SettingsScreen::change(TrainingPreferences next)
{
    // Setters need no comparison of their own: choosing the current value, or stepping at a limit,
    // ends here without a notice or a save.
    if (next == m_prefs)
        return;
    // The previous preferences are kept because save() takes them along with the new ones.
    TrainingPreferences old = std::exchange(m_prefs, next);
    emit viewChanged();
    // Before the first load, during a reload or after a change of athlete, the values in memory do
    // not belong to the current athlete's settings. The edit then stays in memory.
    if (!m_app || !m_loadedFor || *m_loadedFor != m_app->athleteId() || !m_app->settings())
        return;
    // The task owns everything it needs and does not refer to the screen, so a save outlives a
    // closed page.
    runtime::detach(
        [settings = *m_app->settings(), next = std::move(next), old = std::move(old)]() -> QCoro::Task<void> {
            std::optional<std::string> failure;
            try {
                auto saving = next.save(settings, old);
                co_await std::move(saving);
            } catch (const std::exception &error) {
                // A failed save is logged and not undone: the page goes on showing the new value.
                failure = error.what();
            }
            if (failure)
                qCWarning(runtime::lcApp, "preferences not saved: %s", failure->c_str());
        },
        "settings.save");
}

void SettingsScreen::setPausePolicy(int index)
{
    if (const auto value = at(allPausePolicies, index)) {
        auto next = m_prefs;
        next.pausePolicy = *value;
        change(std::move(next));
    }
}

void SettingsScreen::setMaxEffortMode(int index)
{
    const auto mode = at(allMaxEffortModes, index);
    // Choosing the current mode again must not pass through withMode(), which would build the
    // limit anew.
    if (!mode || *mode == m_prefs.maxEffort.mode)
        return;
    auto next = m_prefs;
    next.maxEffort = SettingsView::withMode(next.maxEffort, *mode);
    change(std::move(next));
}

void SettingsScreen::stepMaxEffort(int direction)
{
    const auto range = SettingsView::maxEffortRange(m_prefs.maxEffort.mode);
    auto next = m_prefs;
    // Step and upper bound depend on the mode. The clamp lets a last step be shorter: with a step
    // of 5 and an upper bound of 100, 98 goes to 100, not 103. A direction of 0 counts as down.
    next.maxEffort.value = std::clamp(next.maxEffort.value + (direction > 0 ? range.step : -range.step), 0.0, range.upper);
    change(std::move(next));
}

void SettingsScreen::setPowerSource(int index)
{
    if (const auto value = at(allPowerSources, index)) {
        auto next = m_prefs;
        next.powerSource = *value;
        change(std::move(next));
    }
}

void SettingsScreen::setPowerMatch(int index)
{
    // Index 0 is "Sí" and 1 is "No", as in powerMatchLabels(). Other values are dropped rather
    // than read as "No".
    if (index != 0 && index != 1)
        return;
    auto next = m_prefs;
    next.powerMatch = index == 0;
    change(std::move(next));
}

void SettingsScreen::setDropPolicy(int index)
{
    if (const auto value = at(allDropPolicies, index)) {
        auto next = m_prefs;
        next.dropPolicy = *value;
        change(std::move(next));
    }
}

void SettingsScreen::setAudio(bool audio)
{
    auto next = m_prefs;
    next.audio = audio;
    change(std::move(next));
}

void SettingsScreen::stepRetention(int direction)
{
    auto next = m_prefs;
    // Moves by one day; at a limit the clamped value equals the old one and change() does nothing.
    next.retentionDays = SettingsView::clampRetention(next.retentionDays + (direction > 0 ? 1 : -1));
    change(std::move(next));
}

QVariantList SettingsScreen::shortcutRows() const
{
    QVariantList out;
    for (const auto &info : shortcutTable) {
        // The lookup key is the action's raw value, the same string the row hands out as "action".
        const auto stored = m_prefs.shortcuts.find(std::string(info.rawValue));
        // "text" is what shortcutText() resolves for the action, while "stored" is the raw entry,
        // or an invalid variant when there is none. The page can thus tell an entry that is empty
        // from one that is absent.
        out.push_back(QVariantMap{
            {"action", qs(info.rawValue)},
            {"label", qs(info.label)},
            {"placeholder", ShortcutMap::displayKey(info.defaultKey)},
            {"text", ShortcutMap::displayKey(SettingsView::shortcutText(m_prefs, info.rawValue))},
            {"stored", stored != m_prefs.shortcuts.end() ? QVariant(ShortcutMap::displayKey(stored->second)) : QVariant()}});
    }
    return out;
}

void SettingsScreen::setShortcut(const QString &action, const QString &text)
{
    auto next = m_prefs;
    // The action must be the raw value from a row, since shortcutRows() finds entries by it. An
    // existing entry is replaced and a missing one added; storedKey() turns the typed text into
    // the form kept in the preferences.
    next.shortcuts[action.toStdString()] = ShortcutMap::storedKey(text.toStdString());
    change(std::move(next));
}

void SettingsScreen::resetShortcuts()
{
    auto next = m_prefs;
    // Replaces the whole map, so entries for unknown actions go too.
    next.shortcuts = defaultShortcuts();
    change(std::move(next));
}

// ---- endpoints ----

QString SettingsScreen::apiBasePlaceholder() const { return m_app ? qs(m_app->config().apiBase.text()) : QString(); }
QString SettingsScreen::supabasePlaceholder() const
{
    return m_app ? qs(m_app->config().supabaseURL.text()) : QString();
}
QString SettingsScreen::anonKeyMask() const
{
    return m_app ? qs(SettingsView::keyMask(m_app->config().supabaseAnonKey)) : QString();
}

bool SettingsScreen::restartNeeded() const
{
    // Compares the stored addresses with the running configuration, so it has to be asked again
    // after each address edit; the viewChanged of the edit methods sees to that.
    return m_app && SettingsView::restartNeeded(m_app->userDefaults(), m_app->config());
}
QVariantMap SettingsScreen::restartChip() const { return chipMap(SettingsView::restartChip(restartNeeded())); }

void SettingsScreen::editApiBase(const QString &text)
{
    // Text equal to the field's is not written. After load() has filled the field with the running
    // address, an echo of it from the page therefore creates no override.
    if (!m_app || text.toStdString() == m_apiBase)
        return;
    m_apiBase = text.toStdString();
    // Written on every change, without waiting for the end of typing. The running configuration is
    // not touched.
    SettingsView::storeEndpoint(m_app->userDefaults(), api::Config::apiBaseKey, m_apiBase);
    emit viewChanged();
}

void SettingsScreen::editSupabaseURL(const QString &text)
{
    if (!m_app || text.toStdString() == m_supabaseURL)
        return;
    m_supabaseURL = text.toStdString();
    SettingsView::storeEndpoint(m_app->userDefaults(), api::Config::supabaseURLKey, m_supabaseURL);
    emit viewChanged();
}

// ---- load ----

void SettingsScreen::load()
{
    // Stops an earlier load first, so a slow answer for the previous athlete cannot overwrite the
    // newer one.
    if (m_load)
        m_load->request_stop();
    m_load.reset();
    if (!m_app)
        return;
    // Saving stays off from here until the new preferences have arrived.
    m_loadedFor.reset();
    // The fields show what is stored, or the running address; filling them
    // stores nothing (an override the athlete removed stays removed).
    m_apiBase = SettingsView::endpointField(m_app->userDefaults(), api::Config::apiBaseKey, m_app->config().apiBase);
    m_supabaseURL =
        SettingsView::endpointField(m_app->userDefaults(), api::Config::supabaseURLKey, m_app->config().supabaseURL);
    emit viewChanged();
    if (!m_app->settings())
        return;
    m_load.emplace();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app), settings = *m_app->settings(),
         stop = m_load->get_token()]() -> QCoro::Task<void> {
            auto loading = TrainingPreferences::load(settings);
            TrainingPreferences loaded = co_await std::move(loading);
            // The screen or the app model may have gone during the wait, or a newer load may have
            // started.
            if (!self || !app || stop.stop_requested())
                co_return;
            // Read after the wait: had the athlete changed meanwhile, athleteIdChanged would have
            // run load() again and stopped this task. Setting it together with m_prefs, with no
            // wait between, keeps the two consistent for change().
            self->m_loadedFor = app->athleteId();
            self->m_prefs = std::move(loaded);
            emit self->viewChanged();
        },
        "settings.load");
}

} // namespace taldo::app
