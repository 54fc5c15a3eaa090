#include "AppFixture.h"

#include "runtime/Channel.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace taldo::app::test {
namespace {

using Watchers = AppFixture;

std::vector<QString> reasons(const QSignalSpy &spy)
{
    std::vector<QString> out;
    for (const auto &call : spy)
        out.push_back(call.at(0).toString());
    return out;
}

// Down at start: the offline banner at once; back: the banner goes and a
// "reconnect" pull is asked for; online twice in a row asks once.
TEST_F(Watchers, Reachability)
{
    AppModel &app = make();
    QSignalSpy pulls(&app, &AppModel::pullRequested);
    auto [sender, changes] = runtime::Channel<bool>::make(runtime::Buffering::newestOnly());
    app.watchReachability(false, std::move(changes));
    ASSERT_TRUE(app.banner());
    EXPECT_EQ(app.banner()->text, "Sin conexión: la app sigue funcionando en local");

    sender.send(true);
    clock->advance(std::chrono::seconds(0));
    EXPECT_FALSE(app.banner());
    sender.send(true);
    clock->advance(std::chrono::seconds(0));
    EXPECT_EQ(reasons(pulls), std::vector<QString>{"reconnect"});

    // Another banner stays, and the offline one does not queue behind it.
    app.setBanner(BannerLine{"Cuenta bloqueada: la app sigue funcionando en local.", design::ChipTone::warn});
    sender.send(false);
    clock->advance(std::chrono::seconds(0));
    sender.send(true);
    clock->advance(std::chrono::seconds(0));
    EXPECT_EQ(app.banner()->text, "Cuenta bloqueada: la app sigue funcionando en local.");
    EXPECT_EQ(pulls.count(), 2);
    sender.finish();
    clock->advance(std::chrono::seconds(0));
}

TEST_F(Watchers, WakeAsksForAPull)
{
    // The test owns logind's name and says the computer woke up.
    taldo::test::PrivateBus bus;
    QDBusConnection logind = bus.connect("logind");
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    systemBus = bus.connect("watched");
    ASSERT_TRUE(systemBus.isConnected());

    AppModel &app = started();
    QSignalSpy pulls(&app, &AppModel::pullRequested);
    for (bool start : {true, false}) {
        auto signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                 "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(logind.send(signal));
    }
    taldo::test::pumpUntil([&] { return pulls.count() >= 1; });
    EXPECT_EQ(reasons(pulls), std::vector<QString>{"wake"}) << "going to sleep asks for nothing";
}

TEST_F(Watchers, NoBusIsOneLogLine)
{
    taldo::test::LogCapture log;
    EXPECT_TRUE(started().isStarted());
    const auto lines = log.messages("app");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "no system bus: waking from sleep is not watched"), 1);
}

} // namespace
} // namespace taldo::app::test
