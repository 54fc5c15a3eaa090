#pragma once

#include "app/support/ShortcutAction.h"

#include <QString>
#include <Qt>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The athlete's keys of the ride actions: action raw value → key text. A key
// text names one key ("espacio", "esc", an arrow, or one character, any
// case), led by "⌘" when it is pressed with Ctrl; an empty text binds no key.
struct ShortcutMap {
    std::map<std::string, std::string> keys;

    // The first action, in declaration order, bound to the named key with
    // Ctrl held exactly when `command` is set.
    std::optional<ShortcutAction> match(std::string_view name, bool command) const;
    // A key press: nothing while Alt is held, else the action its name matches.
    std::optional<ShortcutAction> action(int key, const QString &text, Qt::KeyboardModifiers modifiers) const;
    // The hint line of the current keys; an action without an entry shows its default key.
    QString legend() const;

    // The name of a pressed key: the named keys, else the first character the
    // key typed, else, when Ctrl made it a control character, the key's own
    // character. Nothing for a key that types nothing.
    static std::optional<std::string> name(int key, const QString &text, Qt::KeyboardModifiers modifiers);
    // A key text as the athlete reads it: "⌘" written "Ctrl+".
    static QString displayKey(std::string_view keyText);
    // A typed key text as stored: a leading "Ctrl+" (any case) becomes "⌘".
    static std::string storedKey(std::string_view typed);

    friend bool operator==(const ShortcutMap &, const ShortcutMap &) = default;
};

} // namespace taldo::app
