/*
 * Turns account state, training preferences and stored endpoint overrides into the texts, bounds
 * and flags that a settings screen shows. The functions keep no state of their own: each works
 * from its arguments, and only storeEndpoint writes, into the QSettings it is given. An endpoint
 * edit goes through storeEndpoint, after which endpointField reads back the stored text and
 * restartNeeded loads a whole configuration from the same defaults to compare with the running
 * one.
 */
#include "app/screens/account/SettingsView.h"

#include "app/support/ViewValues.h"
#include "app/support/ShortcutAction.h"
#include "core/support/Text.h"

#include <QSettings>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace taldo::app {

namespace {


} // namespace

std::string SettingsView::accountText(const sync::AuthState &auth)
{
    // A signed-in account without an email falls through to the generic text, as a locked one
    // does.
    if (const auto *in = std::get_if<sync::SignedIn>(&auth); in && in->email)
        return *in->email;
    if (std::holds_alternative<sync::SignedOut>(auth))
        return "Sin cuenta";
    return "Cuenta TALDO";
}

std::optional<std::string> SettingsView::accountNote(const sync::AuthState &auth, bool recording)
{
    if (!recording)
        return std::nullopt;
    return std::holds_alternative<sync::SignedOut>(auth) ? "Termina el entrenamiento antes de iniciar sesión."
                                                         : "Termina el entrenamiento antes de cerrar sesión.";
}

std::optional<ChipText> SettingsView::lockedChip(const sync::AuthState &auth)
{
    if (!std::holds_alternative<sync::Locked>(auth))
        return std::nullopt;
    return ChipText{"Bloqueada", design::ChipTone::warn};
}

// The upper bound and step go together per mode: simulated grade moves by 0.5 up to 20, the other
// by 5 up to 100.
SettingsView::Range SettingsView::maxEffortRange(MaxEffortSetting::Mode mode)
{
    return mode == MaxEffortSetting::Mode::sim ? Range{20, 0.5} : Range{100, 5};
}

std::string SettingsView::maxEffortText(const MaxEffortSetting &setting)
{
    // One decimal is enough for the 0.5 steps of simulated grade.
    const int decimals = setting.mode == MaxEffortSetting::Mode::sim ? 1 : 0;
    return core::text::fixed(setting.value, decimals) + " %";
}

// Only the upper bound is applied: 40 becomes 20 on entering simulated grade, and switching back
// leaves it at 20, while 4.5 passes unchanged either way.
MaxEffortSetting SettingsView::withMode(MaxEffortSetting setting, MaxEffortSetting::Mode mode)
{
    setting.mode = mode;
    setting.value = std::min(setting.value, maxEffortRange(mode).upper);
    return setting;
}

// Both ends are included: 3 days become 7, and 400 become 365.
std::int64_t SettingsView::clampRetention(std::int64_t days) { return std::clamp<std::int64_t>(days, 7, 365); }

std::string SettingsView::retentionText(std::int64_t days) { return std::to_string(days) + " días"; }

std::string SettingsView::shortcutText(const TrainingPreferences &prefs, std::string_view action)
{
    const auto found = prefs.shortcuts.find(std::string(action));
    // A stored entry wins even when its text is empty; the table is searched only when the action
    // has no entry.
    if (found != prefs.shortcuts.end())
        return found->second;
    for (const auto &info : shortcutTable)
        if (info.rawValue == action)
            return std::string(info.defaultKey);
    return {};
}

std::string SettingsView::keyMask(std::string_view key)
{
    const QString text = qs(key);
    // Holds the end offset of each character, so its size is the character count; an empty key
    // gives no bounds and an empty mask.
    std::vector<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        bounds.push_back(at);
    const auto count = static_cast<qsizetype>(bounds.size());
    std::string out;
    if (count < 17) {
        for (qsizetype i = 0; i < count; ++i)
            out += "•";
        return out;
    }
    const qsizetype headEnd = bounds[5];
    // With 20 characters, bounds[5] ends the sixth and bounds[15] ends the sixteenth, which leaves
    // the last four.
    const qsizetype tailStart = bounds[static_cast<std::size_t>(count - 5)];
    return text.left(headEnd).toStdString() + "••••••••" + text.mid(tailStart).toStdString();
}

void SettingsView::storeEndpoint(QSettings &defaults, std::string_view key, std::string_view text)
{
    const std::string trimmed = qs(text).trimmed().toStdString();
    const api::Config &builtIn = api::Config::default_();
    // The built-in address is compared only under its own key, so one endpoint's default typed in
    // the other field is stored as an override.
    const bool isDefault = (key == api::Config::apiBaseKey && trimmed == builtIn.apiBase.text()) ||
                           (key == api::Config::supabaseURLKey && trimmed == builtIn.supabaseURL.text());
    if (trimmed.empty() || isDefault)
        defaults.remove(qs(key));
    else
        defaults.setValue(qs(key), QString::fromStdString(trimmed));
}

std::string SettingsView::endpointField(const QSettings &defaults, std::string_view key, const api::Url &running)
{
    const QVariant stored = defaults.value(qs(key));
    // Validity, not emptiness, tells a missing override from a stored empty text, which is shown
    // as it is.
    return stored.isValid() ? stored.toString().toStdString() : running.text();
}

bool SettingsView::restartNeeded(const QSettings &defaults, const api::Config &running)
{
    return !(api::Config::load(defaults) == running);
}

std::optional<ChipText> SettingsView::restartChip(bool restartNeeded)
{
    if (!restartNeeded)
        return std::nullopt;
    return ChipText{"Requiere reiniciar", design::ChipTone::warn};
}

} // namespace taldo::app
