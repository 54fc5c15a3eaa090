#include "app/models/AppFixture.h"
#include "app/screens/account/SettingsScreen.h"
#include "app/support/Snapshot.h"
#include "app/support/TrainingPreferences.h"
#include "core/support/RecordCoding.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using Keys = std::map<std::string, std::string>;

class ShortcutRows : public AppFixture {};

// The item named `name` in the visual tree under `item` (a repeater's rows
// are not QObject children of the page).
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The athlete types a whole key text into a row of the settings page, one
// key after the other: the field keeps the focus, and "Ctrl+S" is stored as
// the mark and shown back as typed.
TEST_F(ShortcutRows, AKeyTextIsTypedWholeIntoItsRow)
{
    AppModel &app = started();
    AppModel::setInstance(&app);
    Snapshot page(QSize(680, 720), design::ColorScheme::dark);
    ASSERT_TRUE(page.loadText("import QtQuick\nimport Taldo.App\nSettingsView {}")) << page.errors().join(u'\n').toStdString();
    page.view().show();
    auto *screen = page.root()->property("screen").value<SettingsScreen *>();
    ASSERT_TRUE(screen);
    taldo::test::pumpUntil([&] { return screen->loaded(); });
    const auto field = [&] { return findItem(page.root(), QStringLiteral("shortcut-skip")); };
    ASSERT_TRUE(field());
    ASSERT_EQ(field()->property("text").toString(), QStringLiteral("S"));
    field()->forceActiveFocus();
    QMetaObject::invokeMethod(field(), "selectAll");
    for (const QChar c : QStringLiteral("Ctrl+S")) {
        const int key = c == u'+' ? int(Qt::Key_Plus) : int(c.toUpper().unicode());
        QKeyEvent down(QEvent::KeyPress, key, {}, QString(c));
        QCoreApplication::sendEvent(&page.view(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, {}, QString(c));
        QCoreApplication::sendEvent(&page.view(), &up);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(field()->hasActiveFocus());
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral("Ctrl+S"));
    const auto stored = [&] {
        const Keys rows = runtime::syncWait(app.settings()->get<Keys>(std::string(SettingsKeys::shortcuts), Keys{}));
        return rows.contains("skip") ? rows.at("skip") : std::string();
    };
    taldo::test::pumpUntil([&] { return stored() == "⌘S"; });
    EXPECT_EQ(stored(), "⌘S");
    AppModel::setInstance(nullptr);
}

} // namespace
} // namespace taldo::app::test
