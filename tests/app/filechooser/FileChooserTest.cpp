#include "FakePortal.h"

#include "app/models/FakeFileChooser.h"
#include "app/support/DialogFileChooser.h"
#include "app/support/PortalFileChooser.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the event loop until `done` holds; a minute only keeps a broken test
// from hanging.
bool until(const std::function<bool()> &done)
{
    const QDeadlineTimer guard(60'000);
    while (!done() && !guard.hasExpired()) {
        runtime::runPending();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

// A session bus with the fake portal on it, and the application's chooser
// over that bus with a fake fallback.
struct Desk {
    Desk() { EXPECT_TRUE(portal.serve(portalBus)); }

    // Starts a panel; its choice lands in `choice`.
    void start(PortalFileChooser &on, OpenPanel panel)
    {
        choice.reset();
        runtime::detach([this, &on, panel]() -> QCoro::Task<void> {
            auto task = on.open(panel);
            choice = co_await std::move(task);
        }, "open panel");
    }
    template <class T>
    static T await(QCoro::Task<T> task)
    {
        return runtime::syncWait(std::move(task));
    }

    taldo::test::PrivateBus bus;
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    FakePortal portal;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    std::shared_ptr<FakeFileChooser> fallback = std::make_shared<FakeFileChooser>();
    PortalFileChooser chooser{bus.connect(QStringLiteral("app")), clock, fallback};
    std::optional<FileChooser::Choice> choice;
};

const OpenPanel importing{"Importar entrenamiento", "Importar", {"Entrenamientos", {"zwo"}}};

TEST(PortalChooser, SaveAsksWithTheFilterAndGivesTheChosenFile)
{
    Desk d;
    const auto choice =
        d.await(d.chooser.save({"Exportar .fit", "Exportar", "ride.fit", FileFilter{"FIT (.fit)", {"fit"}}}));
    EXPECT_EQ(choice.path, fs::path("/home/ana/salida.fit"));
    EXPECT_EQ(choice.error, std::nullopt);
    EXPECT_EQ(d.portal.method, "SaveFile");
    EXPECT_EQ(d.portal.title, "Exportar .fit");
    EXPECT_EQ(d.portal.options.value("accept_label").toString(), "Exportar");
    EXPECT_EQ(d.portal.options.value("current_name").toString(), "ride.fit");
    const std::vector<std::pair<QString, QStringList>> fit{{"FIT (.fit)", {"*.[fF][iI][tT]"}}};
    EXPECT_EQ(d.portal.filters(), fit);
    EXPECT_TRUE(d.portal.options.contains("current_filter"));
    EXPECT_TRUE(d.fallback->saved.empty());
}

// The portal's cancel (1) and its dialog closed another way (2: Escape, the
// close button) are both the athlete's answer: nothing chosen, and no second
// dialog of the window's own.
TEST(PortalChooser, OpenListsEveryExtensionAndACancelChoosesNothing)
{
    Desk d;
    for (const uint code : {1u, 2u}) {
        SCOPED_TRACE(code);
        d.portal.code = code;
        const auto choice =
            d.await(d.chooser.open({"Importar entrenamiento", "Importar", {"Entrenamientos", {"zwo", "json"}}}));
        EXPECT_EQ(choice.path, std::nullopt);
        EXPECT_EQ(choice.error, std::nullopt);
        EXPECT_EQ(d.portal.method, "OpenFile");
        const std::vector<std::pair<QString, QStringList>> both{
            {"Entrenamientos", {"*.[zZ][wW][oO]", "*.[jJ][sS][oO][nN]"}}};
        EXPECT_EQ(d.portal.filters(), both);
        EXPECT_FALSE(d.portal.options.value("multiple").toBool());
        EXPECT_TRUE(d.fallback->opened.empty()) << "a cancel is the athlete's answer";
    }
    d.portal.code = 2;
    EXPECT_EQ(d.await(d.chooser.save({"Exportar .fit", "Exportar", "ride.fit", {}})), FileChoice{});
    EXPECT_TRUE(d.fallback->saved.empty());

    // No extensions: every file, so no filter at all.
    d.portal.code = 0;
    d.await(d.chooser.save({"Exportar log", "Exportar", "TALDO-Zidezed-log-x", {}}));
    EXPECT_FALSE(d.portal.options.contains("filters"));
    EXPECT_FALSE(d.portal.options.contains("current_filter"));
}

// Every way a portal can fail hands the same request to the window's dialog,
// whose answer is the caller's.
TEST(PortalChooser, WhenThePortalFailsTheFallbackAnswers)
{
    struct Case {
        const char *what;
        std::function<void(Desk &)> before;
        std::function<void(Desk &)> whileOpen;
    };
    const auto leave = [](Desk &d) { d.portalBus.unregisterService(FakePortal::service); };
    const Case cases[] = {
        {"no portal on the bus", leave, {}},
        {"it answers with an error", [](Desk &d) { d.portal.refuses = true; }, {}},
        {"it went away with its dialog open", [](Desk &d) { d.portal.holdsAnswer = true; }, leave},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        c.before(d);
        d.fallback->answers = {"/home/ana/umbral.zwo"};
        d.start(d.chooser, importing);
        if (c.whileOpen) {
            ASSERT_TRUE(until([&] { return !d.portal.method.isEmpty(); }));
            d.clock->advance(0s);
            c.whileOpen(d);
        }
        ASSERT_TRUE(until([&] { return d.choice.has_value(); }));
        EXPECT_EQ(d.choice->path, fs::path("/home/ana/umbral.zwo"));
        EXPECT_EQ(d.choice->error, std::nullopt);
        ASSERT_EQ(d.fallback->opened.size(), 1u);
        EXPECT_EQ(d.fallback->opened[0], importing);
    }
}

// A portal that never takes the request is given up after a bounded wait:
// the window's dialog opens then, and the portal's own dialog, should the
// request be taken after all, is closed at once.
TEST(PortalChooser, ASilentPortalIsGivenUpAfterABoundedWait)
{
    Desk d;
    d.portal.silent = true;
    d.fallback->answers = {"/home/ana/umbral.zwo"};
    d.start(d.chooser, importing);
    ASSERT_TRUE(until([&] { return d.portal.held.has_value(); }));
    d.clock->advance(PortalFileChooser::replyLimit - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.choice);
    EXPECT_TRUE(d.fallback->opened.empty());
    d.clock->advance(1ms);
    ASSERT_TRUE(until([&] { return d.choice.has_value(); }));
    EXPECT_EQ(d.choice->path, fs::path("/home/ana/umbral.zwo"));
    ASSERT_EQ(d.fallback->opened.size(), 1u);

    const QString request = QString(FakePortal::path) + "/request/" + d.portal.held->service().mid(1).replace('.', '_') +
                            "/" + d.portal.options.value("handle_token").toString();
    d.portal.replyLate();
    ASSERT_TRUE(until([&] { return !d.portal.closed.isEmpty(); }));
    EXPECT_EQ(d.portal.closed, QStringList{request});

    // Without a fallback, the caller gets the reason in Spanish.
    PortalFileChooser alone(d.bus.connect(QStringLiteral("alone")), d.clock);
    d.start(alone, importing);
    ASSERT_TRUE(until([&] { return d.portal.held.has_value(); }));
    d.clock->advance(PortalFileChooser::replyLimit);
    ASSERT_TRUE(until([&] { return d.choice.has_value(); }));
    EXPECT_EQ(d.choice->path, std::nullopt);
    EXPECT_EQ(d.choice->error, PortalFileChooser::silent);
    d.portal.replyLate();

    // Without a bus or a portal, likewise.
    PortalFileChooser noBus{QDBusConnection(QString()), d.clock};
    EXPECT_EQ(d.await(noBus.open(importing)).error, PortalFileChooser::unavailable);
    d.portalBus.unregisterService(FakePortal::service);
    EXPECT_EQ(d.await(alone.open(importing)).error, PortalFileChooser::unavailable);
}

TEST(DialogChooser, TheWindowsDialogGetsTheFilterAndGivesTheAnswer)
{
    DialogFileChooser chooser(nullptr);
    QSignalSpy requests(&chooser, &DialogFileChooser::requested);
    // The window's dialog comes up.
    QObject::connect(&chooser, &DialogFileChooser::requested, &chooser, [&] { chooser.opened(true); });
    std::optional<FileChooser::Choice> choice;
    runtime::detach([&]() -> QCoro::Task<void> {
        auto saving = chooser.save({"Exportar .fit", "Exportar", "ride.fit", {"FIT (.fit)", {"fit"}}});
        choice = co_await std::move(saving);
    }, "save panel");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0][0].toBool()) << "a save panel";
    EXPECT_EQ(requests[0][1].toString(), "Exportar .fit");
    EXPECT_EQ(requests[0][2].toString(), "Exportar");
    // The filter's words and its extensions, the proposed name and where
    // the panel starts.
    EXPECT_EQ(requests[0][3].toString(), "FIT (.fit)");
    EXPECT_EQ(requests[0][4].toStringList(), QStringList{"fit"});
    EXPECT_EQ(requests[0][5].toUrl().toLocalFile(), DialogFileChooser::startFolder());
    EXPECT_EQ(requests[0][6].toString(), "ride.fit");
    chooser.chosen(QUrl::fromLocalFile("/home/ana/salida.fit"));
    ASSERT_TRUE(until([&] { return choice.has_value(); }));
    EXPECT_EQ(choice->path, fs::path("/home/ana/salida.fit"));

    // A file given by its path alone is that file, not a cancel.
    choice.reset();
    runtime::detach([&]() -> QCoro::Task<void> {
        auto saving = chooser.save({"Exportar .fit", "Exportar", "ride.fit", {"FIT (.fit)", {"fit"}}});
        choice = co_await std::move(saving);
    }, "save panel");
    chooser.chosen(QUrl(QStringLiteral("/home/ana/mi salida.fit")));
    ASSERT_TRUE(until([&] { return choice.has_value(); }));
    EXPECT_EQ(choice->path, fs::path("/home/ana/mi salida.fit"));

    // Every file: no extensions; a cancel chooses nothing.
    choice.reset();
    runtime::detach([&]() -> QCoro::Task<void> {
        auto opening = chooser.open({"Importar entrenamiento", "Importar", {}});
        choice = co_await std::move(opening);
    }, "open panel");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_FALSE(requests[2][0].toBool());
    EXPECT_TRUE(requests[2][4].toStringList().isEmpty());
    EXPECT_TRUE(requests[2][6].toString().isEmpty());
    chooser.cancelled();
    ASSERT_TRUE(until([&] { return choice.has_value(); }));
    EXPECT_EQ(choice->path, std::nullopt);
    EXPECT_EQ(choice->error, std::nullopt);
}

// A request no window takes, or whose dialog does not come up, ends at once
// with a Spanish message instead of waiting for an answer that cannot come.
TEST(DialogChooser, ADialogThatCannotComeUpEndsAtOnce)
{
    DialogFileChooser chooser(nullptr);
    const auto asked = [&] { return runtime::syncWait(chooser.open({"Importar entrenamiento", "Importar", {}})); };
    EXPECT_EQ(asked(), (FileChooser::Choice{std::nullopt, std::string(DialogFileChooser::notShown)}));
    QObject::connect(&chooser, &DialogFileChooser::requested, &chooser, [&] { chooser.opened(false); });
    EXPECT_EQ(asked(), (FileChooser::Choice{std::nullopt, std::string(DialogFileChooser::notShown)}));
}

} // namespace
} // namespace taldo::app::test
