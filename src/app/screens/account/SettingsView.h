#pragma once

#include "api/Config.h"
#include "app/support/ChipText.h"
#include "app/support/MaxEffortSetting.h"
#include "app/support/TrainingPreferences.h"
#include "sync/AuthState.h"

#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace taldo::app {

// The rules of the settings screen: the account line, the maximum-effort
// stepper by mode, the retention stepper, the shortcut fields, the masked
// public key and the endpoint overrides kept in the user defaults.
class SettingsView {
public:
    SettingsView() = delete;

    // The address, "Sin cuenta" or "Cuenta TALDO".
    static std::string accountText(const sync::AuthState &auth);
    // The note beside the account button during a ride; none otherwise.
    static std::optional<std::string> accountNote(const sync::AuthState &auth, bool recording);
    // "Bloqueada" before the account text of a locked account.
    static std::optional<ChipText> lockedChip(const sync::AuthState &auth);
    // Signing in or out waits for the ride to end.
    static bool accountEnabled(bool recording) { return !recording; }

    struct Range {
        double upper = 0;
        double step = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };
    static Range maxEffortRange(MaxEffortSetting::Mode mode);
    // "40 %" in resistance, "4.5 %" in simulated grade; a decimal point always.
    static std::string maxEffortText(const MaxEffortSetting &setting);
    // The new mode with the value kept within its upper bound.
    static MaxEffortSetting withMode(MaxEffortSetting setting, MaxEffortSetting::Mode mode);
    static std::int64_t clampRetention(std::int64_t days);
    static std::string retentionText(std::int64_t days);

    // The stored key text of an action, else its default.
    static std::string shortcutText(const TrainingPreferences &prefs, std::string_view action);
    // Under 17 characters one bullet each; else 6 characters, 8 bullets and
    // the last 4. Characters as a reader counts them.
    static std::string keyMask(std::string_view key);
    // Stores an edited endpoint under its key: trimmed, or removed when
    // empty or equal to the built-in address.
    static void storeEndpoint(QSettings &defaults, std::string_view key, std::string_view text);
    // What the field shows when the screen loads: the stored override as
    // stored, else the running address.
    static std::string endpointField(const QSettings &defaults, std::string_view key, const api::Url &running);
    // The configuration of the next launch differs from the running one.
    static bool restartNeeded(const QSettings &defaults, const api::Config &running);
    // "Requiere reiniciar" while it does.
    static std::optional<ChipText> restartChip(bool restartNeeded);
};

} // namespace taldo::app
