/*
 * Checks that keyboard shortcuts survive the trip from the settings screen to the stored settings
 * and back. The screen shows "Ctrl+" where the settings hold the mark "⌘", so a test types into
 * one screen, reads the stored map directly and then opens a second screen on the same app.
 * Reading both sides keeps a mistake in one conversion from being hidden by the other.
 */
#include "app/models/AppFixture.h"

#include "app/screens/account/SettingsScreen.h"
#include "app/support/TrainingPreferences.h"
#include "core/support/RecordCoding.h"

namespace taldo::app::test {
namespace {

using Keys = std::map<std::string, std::string>;

class SettingsShortcuts : public AppFixture {
protected:
    std::unique_ptr<SettingsScreen> loadedScreen(AppModel &app)
    {
        auto screen = std::make_unique<SettingsScreen>();
        screen->setApp(&app);
        screen->load();
        taldo::test::pumpUntil([&] { return screen->loaded(); });
        return screen;
    }
    // The row of `action` as the screen gives it.
    static QVariantMap row(const SettingsScreen &screen, const QString &action)
    {
        for (const auto &row : screen.shortcutRows())
            if (row.toMap().value("action").toString() == action)
                return row.toMap();
        // A missing row fails the test without stopping it; the empty map then reads as empty
        // texts.
        ADD_FAILURE() << "no row for " << action.toStdString();
        return {};
    }
    Keys stored(AppModel &app)
    {
        return runtime::syncWait(app.settings()->get<Keys>(std::string(SettingsKeys::shortcuts), Keys{}));
    }
};

// The rows write the held modifier "Ctrl+"; a typed "Ctrl+" is stored as the
// mark, and the stored row reads back in the rows of a new screen.
TEST_F(SettingsShortcuts, RowsShowCtrlAndTypedCtrlIsStoredAsTheMark)
{
    AppModel &app = started();
    auto screen = loadedScreen(app);
    struct Shown {
        QString action;
        QString key;
    };
    // Nothing has been typed yet, so these are the defaults and all three fields agree.
    for (const Shown &c : {Shown{"finish", "Ctrl+."}, Shown{"sidebar", "Ctrl+\\"}, Shown{"skip", "S"},
                           Shown{"togglePause", "espacio"}}) {
        const QVariantMap r = row(*screen, c.action);
        EXPECT_EQ(r.value("text").toString(), c.key) << c.action.toStdString();
        EXPECT_EQ(r.value("stored").toString(), c.key) << c.action.toStdString();
        EXPECT_EQ(r.value("placeholder").toString(), c.key) << c.action.toStdString();
    }

    struct Typed {
        QString action;
        QString text;
        std::string stored;
        QString shown;
    };
    // The prefix is matched in any case, but the key keeps its own: "ctrl+l" is stored as "⌘l".
    // "Ctrl+" without a key stays plain text, and an empty text is stored as an empty entry.
    const Typed cases[] = {
        {"skip", "Ctrl+S", "⌘S", "Ctrl+S"},
        {"lap", "ctrl+l", "⌘l", "Ctrl+l"},
        {"mode", "⌘M", "⌘M", "Ctrl+M"},
        {"finish", "Q", "Q", "Q"},
        {"extend", "Ctrl+", "Ctrl+", "Ctrl+"},
        {"repeatStep", "", "", ""},
    };
    for (const Typed &c : cases) {
        screen->setShortcut(c.action, c.text);
        const QVariantMap r = row(*screen, c.action);
        EXPECT_EQ(r.value("stored").toString(), c.shown) << c.text.toStdString();
        EXPECT_EQ(r.value("text").toString(), c.shown) << c.text.toStdString();
    }
    // Waits for the last case typed, whose entry must exist and be empty. `contains` comes first
    // because `at` throws on a missing key.
    taldo::test::pumpUntil([&] {
        const Keys rows = stored(app);
        return rows.contains("repeatStep") && rows.at("repeatStep").empty();
    });
    const Keys rows = stored(app);
    auto reread = loadedScreen(app);
    for (const Typed &c : cases) {
        EXPECT_EQ(rows.at(c.action.toStdString()), c.stored) << c.text.toStdString();
        EXPECT_EQ(row(*reread, c.action).value("stored").toString(), c.shown) << c.text.toStdString();
    }
}

} // namespace
} // namespace taldo::app::test
