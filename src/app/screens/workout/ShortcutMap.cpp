/*
 * Matches key presses to ride actions and converts key texts between their stored and displayed
 * forms. A press goes through action(), which turns it into a name with name() and then looks that
 * name up with match(). Stored keys mark the command modifier with a leading "⌘", shown and typed
 * as "Ctrl+"; displayKey() and storedKey() convert between the two.
 */
#include "app/screens/workout/ShortcutMap.h"
#include "app/support/ViewValues.h"

#include <QStringList>

namespace taldo::app {

namespace {

constexpr std::string_view commandMark = "⌘";


bool isControl(char32_t c) { return c < 0x20 || c == 0x7f; }

} // namespace

std::optional<ShortcutAction> ShortcutMap::match(std::string_view name, bool command) const
{
    // Both sides are lower-cased, so a stored "K" also matches "k". When two actions share a key,
    // the one earlier in the table wins.
    const QString wanted = qs(name).toLower();
    for (const ShortcutInfo &entry : shortcutTable) {
        const auto it = keys.find(std::string(entry.rawValue));
        if (it == keys.end() || it->second.empty())
            continue;
        std::string_view key = it->second;
        const bool needsCommand = key.starts_with(commandMark);
        // The modifier must agree both ways: "⌘k" does not fire on a plain k, nor "k" on Ctrl+k.
        if (needsCommand != command)
            continue;
        if (needsCommand)
            key.remove_prefix(commandMark.size());
        // A stored mark with no key after it leaves nothing to compare and never matches.
        if (!key.empty() && qs(key).toLower() == wanted)
            return entry.action;
    }
    return std::nullopt;
}

std::optional<ShortcutAction> ShortcutMap::action(int key, const QString &text, Qt::KeyboardModifiers modifiers) const
{
    if (modifiers & Qt::AltModifier)
        return std::nullopt;
    const auto named = name(key, text, modifiers);
    if (!named)
        return std::nullopt;
    return match(*named, modifiers & Qt::ControlModifier);
}

std::optional<std::string> ShortcutMap::name(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    // Named keys come before the text, since Space would otherwise be named by a blank and Escape
    // types a control character.
    switch (key) {
    case Qt::Key_Space:
        return "espacio";
    case Qt::Key_Escape:
        return "esc";
    case Qt::Key_Left:
        return "←";
    case Qt::Key_Right:
        return "→";
    case Qt::Key_Down:
        return "↓";
    case Qt::Key_Up:
        return "↑";
    default:
        break;
    }
    // Read as whole code points, so a character outside the 16-bit range is not cut in half.
    const QList<uint> codes = text.toUcs4();
    if (!codes.isEmpty() && !isControl(codes.front()))
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), 1).toStdString();
    // Ctrl+. and Ctrl+\ type control characters (or nothing): the key itself names them.
    if ((modifiers & Qt::ControlModifier) && key > 0x20 && key < Qt::Key_Escape && !isControl(char32_t(key))) {
        const char32_t code = static_cast<char32_t>(key);
        return QString::fromUcs4(&code, 1).toStdString();
    }
    return std::nullopt;
}

QString ShortcutMap::displayKey(std::string_view keyText)
{
    if (keyText.starts_with(commandMark))
        return QStringLiteral("Ctrl+") + qs(keyText.substr(commandMark.size()));
    return qs(keyText);
}

std::string ShortcutMap::storedKey(std::string_view typed)
{
    const QString text = qs(typed);
    // Any casing of the prefix is accepted: "ctrl+k" is stored as "⌘k". A bare "Ctrl+" has no key
    // after it and is kept as typed.
    if (text.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive) && text.size() > 5)
        return std::string(commandMark) + text.mid(5).toStdString();
    return std::string(typed);
}

QString ShortcutMap::legend() const
{
    const auto keyOf = [this](ShortcutAction action) {
        const auto it = keys.find(std::string(info(action).rawValue));
        const std::string_view key = it != keys.end() ? std::string_view(it->second) : defaultKey(action);
        // Upper-casing comes before the prefix is expanded, so "⌘k" reads "Ctrl+K" and not
        // "CTRL+K".
        return displayKey(qs(key).toUpper().toStdString());
    };
    using A = ShortcutAction;
    const QStringList entries{
        keyOf(A::togglePause) + QStringLiteral(" pausa"),
        keyOf(A::intensityUp) + u' ' + keyOf(A::intensityDown) + QStringLiteral(" ±5 %"),
        keyOf(A::powerDown) + u' ' + keyOf(A::powerUp) + QStringLiteral(" ±10 W"),
        keyOf(A::skip) + QStringLiteral(" salta"),
        keyOf(A::extend) + QStringLiteral(" +1 min"),
        keyOf(A::repeatStep) + QStringLiteral(" repite"),
        keyOf(A::lap) + QStringLiteral(" lap"),
        keyOf(A::mode) + QStringLiteral(" modo"),
        keyOf(A::fullscreen) + QStringLiteral(" pantalla completa"),
        keyOf(A::finish) + QStringLiteral(" terminar"),
        keyOf(A::sidebar) + QStringLiteral(" menú"),
    };
    return entries.join(QStringLiteral(" · "));
}

} // namespace taldo::app
