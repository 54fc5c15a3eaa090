/*
 * Tests two ways of asking for a file: through the desktop portal over D-Bus and through a dialog
 * driven by signals. For the portal, a fake service on a private bus records each request and
 * answers with a Response signal, while a fake chooser stands by as the fallback. For the dialog,
 * the test itself plays the window: it reads the emitted request and then calls chosen() or
 * cancelled(). In both cases a cancel gives neither a path nor an error, which keeps it distinct
 * from a failure.
 */
#include "app/models/FakeFileChooser.h"
#include "app/support/DialogFileChooser.h"
#include "app/support/PortalFileChooser.h"
#include "runtime/Tasks.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

namespace fs = std::filesystem;

// The desktop's file-chooser portal as a test needs it: it keeps what it was
// asked and answers each request on the path the caller's token names.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QString method;
    QString title;
    QVariantMap options;
    // The answer's code (0 chosen, 1 cancelled) and its file.
    uint code = 0;
    QString uri = QStringLiteral("file:///home/ana/salida.fit");

    // The filters of the last request: each name with its glob patterns.
    std::vector<std::pair<QString, QStringList>> filters() const
    {
        // Unpacks an array of structures, each holding a name and an array of (kind, pattern)
        // pairs. QDBusArgument is read strictly in sequence, so every begin call needs its
        // matching end call before the next element can be read.
        std::vector<std::pair<QString, QStringList>> out;
        if (!options.contains(QStringLiteral("filters")))
            return out;
        const auto arg = options.value(QStringLiteral("filters")).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString name;
            QStringList globs;
            arg.beginStructure();
            arg >> name;
            arg.beginArray();
            while (!arg.atEnd()) {
                // The kind is read only to reach the pattern behind it and is not returned.
                uint kind = 0;
                QString glob;
                arg.beginStructure();
                arg >> kind >> glob;
                arg.endStructure();
                globs.append(glob);
            }
            arg.endArray();
            arg.endStructure();
            out.emplace_back(name, globs);
        }
        arg.endArray();
        return out;
    }

public slots:
    // The slots are exported under their own names, so they must match the portal's method names.
    // Qt fills in the trailing QDBusMessage itself; it is not an argument of the D-Bus call, and
    // it gives access to the caller's bus name.
    QDBusObjectPath OpenFile(const QString &, const QString &t, const QVariantMap &o, const QDBusMessage &m)
    {
        return answer(QStringLiteral("OpenFile"), t, o, m);
    }
    QDBusObjectPath SaveFile(const QString &, const QString &t, const QVariantMap &o, const QDBusMessage &m)
    {
        return answer(QStringLiteral("SaveFile"), t, o, m);
    }

private:
    QDBusObjectPath answer(const QString &m, const QString &t, const QVariantMap &o, const QDBusMessage &call)
    {
        method = m;
        title = t;
        options = o;
        // Builds the request path from the caller's unique name without its colon and with dots
        // replaced: ":1.42" becomes "1_42", followed by a slash and the caller's token. The
        // chooser can work out the same path before it calls, and so can be listening in time.
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                             o.value(QStringLiteral("handle_token")).toString();
        // The answer goes out before the reply, as a fast portal's may.
        QDBusMessage response =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The file is sent even with code 1, so the cancel test proves that the chooser goes by
        // the code and not by the presence of a file.
        response << code << QVariantMap{{QStringLiteral("uris"), QStringList{uri}}};
        m_bus.send(response);
        return QDBusObjectPath(path);
    }

    // Copies of a QDBusConnection share one connection, so the signal leaves from the connection
    // that owns the portal's service name.
    QDBusConnection m_bus;
};

class PortalChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(portalBus.isConnected());
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                             QDBusConnection::ExportAllSlots));
    }

    template <class T>
    static T await(QCoro::Task<T> task)
    {
        return runtime::syncWait(std::move(task));
    }

    // The bus comes first because both connections are made from it. The portal and the chooser
    // use separate connections, so requests and answers travel over the bus as between two
    // programs.
    taldo::test::PrivateBus bus;
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    FakePortal portal{portalBus};
    std::shared_ptr<FakeFileChooser> fallback = std::make_shared<FakeFileChooser>();
    PortalFileChooser chooser{bus.connect(QStringLiteral("app")), fallback};
};

TEST_F(PortalChooser, SaveAsksWithTheFilterAndGivesTheChosenFile)
{
    const auto choice =
        await(chooser.save({"Exportar .fit", "Exportar", "ride.fit", FileFilter{"FIT (.fit)", {"fit"}}}));
    EXPECT_EQ(choice.path, fs::path("/home/ana/salida.fit"));
    EXPECT_EQ(choice.error, std::nullopt);
    EXPECT_EQ(portal.method, "SaveFile");
    EXPECT_EQ(portal.title, "Exportar .fit");
    EXPECT_EQ(portal.options.value("accept_label").toString(), "Exportar");
    EXPECT_EQ(portal.options.value("current_name").toString(), "ride.fit");
    // Each letter becomes a pair of both cases, so "fit" turns into "*.[fF][iI][tT]" and also
    // matches RIDE.FIT.
    const std::vector<std::pair<QString, QStringList>> fit{{"FIT (.fit)", {"*.[fF][iI][tT]"}}};
    EXPECT_EQ(portal.filters(), fit);
    EXPECT_TRUE(portal.options.contains("current_filter"));
    // The portal answered, so the fallback must not have been asked as well.
    EXPECT_TRUE(fallback->saved.empty());
}

TEST_F(PortalChooser, OpenListsEveryExtensionAndACancelChoosesNothing)
{
    portal.code = 1;
    const auto choice = await(chooser.open({"Importar entrenamiento", "Importar", {"Entrenamientos", {"zwo", "json"}}}));
    EXPECT_EQ(choice.path, std::nullopt);
    EXPECT_EQ(choice.error, std::nullopt);
    EXPECT_EQ(portal.method, "OpenFile");
    const std::vector<std::pair<QString, QStringList>> both{{"Entrenamientos", {"*.[zZ][wW][oO]", "*.[jJ][sS][oO][nN]"}}};
    EXPECT_EQ(portal.filters(), both);
    // This also holds when the option is absent, since an invalid QVariant converts to false.
    EXPECT_FALSE(portal.options.value("multiple").toBool());

    // No extensions: every file, so no filter at all.
    portal.code = 0;
    await(chooser.save({"Exportar log", "Exportar", "TALDO-Zidezed-log-x", {}}));
    EXPECT_FALSE(portal.options.contains("filters"));
    EXPECT_FALSE(portal.options.contains("current_filter"));
}

TEST_F(PortalChooser, WithoutAPortalTheFallbackGetsTheSameRequest)
{
    // Giving up the service name leaves the bus running with nobody to answer, which is the case
    // the fallback covers.
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    fallback->answers.push_back("/home/ana/umbral.zwo");
    const OpenPanel request{"Importar entrenamiento", "Importar", {"Entrenamientos", {"zwo"}}};
    const auto choice = await(chooser.open(request));
    EXPECT_EQ(choice.path, fs::path("/home/ana/umbral.zwo"));
    EXPECT_EQ(choice.error, std::nullopt);
    ASSERT_EQ(fallback->opened.size(), 1u);
    // The request is compared as a whole, so title, button label and filter must all reach the
    // fallback unchanged.
    EXPECT_EQ(fallback->opened[0], request);

    // Without a fallback the failure is the caller's to show.
    PortalFileChooser alone(bus.connect(QStringLiteral("alone")));
    const auto failed = await(alone.save({"Exportar .fit", "Exportar", "ride.fit", {"FIT (.fit)", {"fit"}}}));
    EXPECT_EQ(failed.path, std::nullopt);
    EXPECT_TRUE(failed.error);
    // A connection with an empty name is not connected, so this failure comes with its own message
    // and needs no portal call.
    PortalFileChooser noBus{QDBusConnection(QString())};
    EXPECT_EQ(await(noBus.open(request)).error, "no hay bus de sesión");
}

TEST(DialogChooser, TheWindowsDialogGetsTheFilterAndGivesTheAnswer)
{
    DialogFileChooser chooser;
    QSignalSpy requests(&chooser, &DialogFileChooser::requested);
    std::optional<FileChooser::Choice> choice;
    // The task cannot finish until the test answers for the window, so it runs detached and leaves
    // its result in choice.
    runtime::detach([&]() -> QCoro::Task<void> {
        auto saving = chooser.save({"Exportar .fit", "Exportar", "ride.fit", {"FIT (.fit)", {"fit"}}});
        choice = co_await std::move(saving);
    }, "save panel");
    // The request is already out before any event is processed, since nothing has been pumped yet.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0][0].toBool()) << "a save panel";
    EXPECT_EQ(requests[0][1].toString(), "Exportar .fit");
    EXPECT_EQ(requests[0][2].toString(), "Exportar");
    // The dialog takes name and patterns in one string, with plain lower-case patterns, unlike the
    // portal's.
    EXPECT_EQ(requests[0][3].toStringList(), QStringList{"FIT (.fit) (*.fit)"});
    // Only the file name is checked; the folder suggested with it is left open.
    EXPECT_EQ(requests[0][5].toUrl().fileName(), "ride.fit");
    chooser.chosen(QUrl::fromLocalFile("/home/ana/salida.fit"));
    // The coroutine may resume later than chosen() returns, so the test waits for the result.
    taldo::test::pumpUntil([&] { return choice.has_value(); });
    EXPECT_EQ(choice->path, fs::path("/home/ana/salida.fit"));

    // Every file: no name filter; a cancel chooses nothing.
    choice.reset();
    // Clearing choice first matters: otherwise the wait below would end at once on the earlier
    // answer.
    runtime::detach([&]() -> QCoro::Task<void> {
        auto opening = chooser.open({"Importar entrenamiento", "Importar", {}});
        choice = co_await std::move(opening);
    }, "open panel");
    // The spy keeps the earlier request, so the open panel is entry 1.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1][0].toBool());
    EXPECT_TRUE(requests[1][3].toStringList().isEmpty());
    chooser.cancelled();
    taldo::test::pumpUntil([&] { return choice.has_value(); });
    EXPECT_EQ(choice->path, std::nullopt);
    EXPECT_EQ(choice->error, std::nullopt);
}

} // namespace
} // namespace taldo::app::test

#include "FileChooserTest.moc"
