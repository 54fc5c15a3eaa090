/*
 * Checks shortcuts in the stages a key press goes through: name() turns the Qt event into a key
 * text, match() looks that text up among the bindings, and KeyMonitor::decide() adds the state of
 * the window. The last two tests cover how bindings are shown to the rider and stored. A stored
 * binding marks Ctrl with a leading ⌘, which match() takes as a separate flag.
 */
#include "app/screens/workout/KeyMonitor.h"
#include "app/screens/workout/ShortcutMap.h"

#include <gtest/gtest.h>

using namespace taldo::app;
using A = ShortcutAction;

namespace {
ShortcutMap defaults() { return ShortcutMap{defaultShortcuts()}; }
} // namespace

TEST(ShortcutMap, MatchesByOrderCaseAndCommand)
{
    ShortcutMap map = defaults();
    map.keys["sidebar"] = "s";           // bound twice: the earlier action wins
    // "F5" and "⌘⌘s" bind keys that have no name: no press reaches them.
    map.keys["lap"] = "";                // binds nothing
    map.keys["extend"] = "F5";           // several characters never match
    map.keys["mode"] = "⌘";              // a marker alone binds nothing
    map.keys["repeatStep"] = "⌘⌘s";
    map.keys["noSuchAction"] = "x";      // not an action: ignored
    // Moves the action to a named key: "esc" matches below and "F" no longer does.
    map.keys["fullscreen"] = "esc";
    struct Case {
        std::string name;
        bool command;
        std::optional<A> expected;
    };
    // Letter case is ignored, but the Ctrl flag must agree with the binding: "." needs it, while
    // "S" and "espacio" refuse it. The backslash finds nothing because the sidebar was moved to
    // "s", where skip wins.
    const Case cases[] = {
        {"espacio", false, A::togglePause}, {"↑", false, A::intensityUp},   {"↓", false, A::intensityDown},
        {"→", false, A::powerUp},           {"←", false, A::powerDown},     {"S", false, A::skip},
        {"s", false, A::skip},              {"S", true, std::nullopt},      {".", false, std::nullopt},
        {".", true, A::finish},             {"\\", true, std::nullopt},       {"L", false, std::nullopt},
        {"F", false, std::nullopt},     {"esc", false, A::fullscreen},
        {"", false, std::nullopt},          {"", true, std::nullopt},
        {"x", false, std::nullopt},         {"espacio", true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(map.match(c.name, c.command), c.expected) << c.name << (c.command ? " with Ctrl" : "");
    // A map without entries does not fall back to the default keys.
    EXPECT_EQ(ShortcutMap{}.match("espacio", false), std::nullopt) << "no entry, no key";
}

TEST(ShortcutMap, NamesKeyPresses)
{
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::optional<std::string> expected;
    };
    // With Ctrl held the text is a control character or empty, so the name comes from the key
    // code: "\x13" still gives "S". Without Ctrl a printable key is named by its text, which is
    // why a period with no text has no name.
    const Case cases[] = {
        {Qt::Key_Space, " ", {}, "espacio"},
        {Qt::Key_Escape, "\x1b", {}, "esc"},
        {Qt::Key_Up, "", {}, "↑"},
        {Qt::Key_Down, "", {}, "↓"},
        {Qt::Key_Left, "", {}, "←"},
        {Qt::Key_Right, "", {}, "→"},
        {Qt::Key_S, "s", {}, "s"},
        {Qt::Key_S, "S", Qt::ShiftModifier, "S"},
        {Qt::Key_S, "\x13", ctrl, "S"},
        {Qt::Key_Period, "", ctrl, "."},
        {Qt::Key_Backslash, "\x1c", ctrl, "\\"},
        {Qt::Key_Ntilde, "ñ", {}, "ñ"},
        {Qt::Key_F5, "", {}, std::nullopt},
        {Qt::Key_Period, "", {}, std::nullopt},
        {Qt::Key_Shift, "", Qt::ShiftModifier, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortcutMap::name(c.key, c.text, c.modifiers), c.expected) << c.key;
}

TEST(ShortcutMap, DecidesWhichPressesAreActions)
{
    const ShortcutMap map = defaults();
    // The flags say, in order, that the key went to the ride window, that a popover is open and
    // that a text field has the caret. Keys act only with the first set and the other two clear.
    const KeyScene ride{true, false, false};
    struct Case {
        const char *what;
        KeyScene scene;
        KeyPress press;
        std::optional<A> expected;
    };
    // Alt rules a press out even together with Ctrl: Ctrl+. finishes the ride, Ctrl+Alt+. does
    // nothing.
    const Case cases[] = {
        {"S in the ride", ride, {Qt::Key_S, "s", {}, false}, A::skip},
        {"Shift+S", ride, {Qt::Key_S, "S", Qt::ShiftModifier, false}, A::skip},
        {"Ctrl+S", ride, {Qt::Key_S, "\x13", Qt::ControlModifier, false}, std::nullopt},
        {"Ctrl+.", ride, {Qt::Key_Period, "", Qt::ControlModifier, false}, A::finish},
        {"Alt+→", ride, {Qt::Key_Right, "", Qt::AltModifier, false}, std::nullopt},
        {"Ctrl+Alt+.", ride, {Qt::Key_Period, "", Qt::AltModifier | Qt::ControlModifier, false}, std::nullopt},
        {"held ↑", ride, {Qt::Key_Up, "", Qt::KeypadModifier, true}, std::nullopt},
        {"another window", {false, false, false}, {Qt::Key_S, "s", {}, false}, std::nullopt},
        {"popover open", {true, true, false}, {Qt::Key_S, "s", {}, false}, std::nullopt},
        {"caret in a field", {true, false, true}, {Qt::Key_Space, " ", {}, false}, std::nullopt},
        {"F5", ride, {Qt::Key_F5, "", {}, false}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyMonitor::decide(map, c.scene, c.press), c.expected) << c.what;
}

TEST(ShortcutMap, LegendShowsTheCurrentKeys)
{
    EXPECT_EQ(defaults().legend(), QStringLiteral("ESPACIO pausa · ↑ ↓ ±5 % · ← → ±10 W · S salta · E +1 min · R repite · "
                                                  "L lap · M modo · F pantalla completa · Ctrl+. terminar · Ctrl+\\ menú"));
    ShortcutMap changed = defaults();
    changed.keys["skip"] = "k";
    changed.keys["finish"] = "⌘q";
    // The legend treats a missing entry and an empty one differently. The erased lap still shows
    // its default L, though match() finds no key without an entry; the emptied mode shows no key,
    // and the space that would follow it stays, hence the double space before "modo".
    changed.keys.erase("lap");
    changed.keys["mode"] = "";
    EXPECT_EQ(changed.legend(), QStringLiteral("ESPACIO pausa · ↑ ↓ ±5 % · ← → ±10 W · K salta · E +1 min · R repite · "
                                               "L lap ·  modo · F pantalla completa · Ctrl+Q terminar · Ctrl+\\ menú"));
}

TEST(ShortcutMap, KeyTextsReadWithCtrlAndAreStoredWithTheMark)
{
    EXPECT_EQ(ShortcutMap::displayKey("⌘."), QStringLiteral("Ctrl+."));
    EXPECT_EQ(ShortcutMap::displayKey("S"), QStringLiteral("S"));
    // The reverse of displayKey(): a leading "Ctrl+" in either case becomes the mark. With no key
    // after it the text is kept as typed.
    EXPECT_EQ(ShortcutMap::storedKey("Ctrl+."), "⌘.");
    EXPECT_EQ(ShortcutMap::storedKey("ctrl+\\"), "⌘\\");
    EXPECT_EQ(ShortcutMap::storedKey("Ctrl+"), "Ctrl+");
    EXPECT_EQ(ShortcutMap::storedKey("s"), "s");
}
