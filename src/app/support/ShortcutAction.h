#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace taldo::app {

// The keyboard actions of a ride. A key text names one key: a character
// (letters as capitals), an arrow, "espacio" or "esc"; a leading "⌘" means
// the key is pressed with Ctrl on this platform.
enum class ShortcutAction {
    togglePause,
    intensityUp,
    intensityDown,
    powerUp,
    powerDown,
    skip,
    extend,
    repeatStep,
    lap,
    mode,
    fullscreen,
    finish,
    sidebar,
};

struct ShortcutInfo {
    ShortcutAction action;
    std::string_view rawValue;
    std::string_view label;
    std::string_view defaultKey;
};

// Every action in the order the settings screen lists them.
inline constexpr std::array<ShortcutInfo, 13> shortcutTable{{
    {ShortcutAction::togglePause, "togglePause", "Pausar / reanudar", "espacio"},
    {ShortcutAction::intensityUp, "intensityUp", "Intensidad +5 %", "↑"},
    {ShortcutAction::intensityDown, "intensityDown", "Intensidad −5 %", "↓"},
    {ShortcutAction::powerUp, "powerUp", "+10 W", "→"},
    {ShortcutAction::powerDown, "powerDown", "−10 W", "←"},
    {ShortcutAction::skip, "skip", "Saltar paso", "S"},
    {ShortcutAction::extend, "extend", "+1 min", "E"},
    {ShortcutAction::repeatStep, "repeatStep", "Repetir paso", "R"},
    {ShortcutAction::lap, "lap", "Lap", "L"},
    {ShortcutAction::mode, "mode", "Cambiar modo", "M"},
    {ShortcutAction::fullscreen, "fullscreen", "Pantalla completa", "F"},
    {ShortcutAction::finish, "finish", "Terminar", "⌘."},
    {ShortcutAction::sidebar, "sidebar", "Mostrar u ocultar el menú", "⌘\\"},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < shortcutTable.size(); ++i)
            if (static_cast<std::size_t>(shortcutTable[i].action) != i)
                return false;
        return true;
    }(),
    "the table lists the actions in declaration order");

constexpr auto enumNames(ShortcutAction)
{
    std::array<std::pair<ShortcutAction, std::string_view>, shortcutTable.size()> names{};
    for (std::size_t i = 0; i < shortcutTable.size(); ++i)
        names[i] = {shortcutTable[i].action, shortcutTable[i].rawValue};
    return names;
}

constexpr const ShortcutInfo &info(ShortcutAction action) { return shortcutTable[static_cast<std::size_t>(action)]; }
constexpr std::string_view label(ShortcutAction action) { return info(action).label; }
constexpr std::string_view defaultKey(ShortcutAction action) { return info(action).defaultKey; }

// Raw value to default key, one entry per action: the bindings of an athlete
// who changed none.
std::map<std::string, std::string> defaultShortcuts();

} // namespace taldo::app
