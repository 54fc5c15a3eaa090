#include "support/FileModes.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace taldo::app::test {
namespace {

namespace fs = std::filesystem;

// The application program (built beside the tests) started once with the
// usual umask, offscreen, in simulation mode, with its homes in `home`: it
// quits after its first frame.
void startOnce(const fs::path &home, const QString &runtime, const QString &bus)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TALDO_SIMULATE", "1");
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    // It quits in the middle of its start-up, with work still in flight.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/../src/taldo-trainer", {"--quit-after-first-frame"});
    ASSERT_TRUE(process.waitForStarted(60'000)) << process.errorString().toStdString();
    ASSERT_TRUE(process.waitForFinished(120'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The folders the application keeps under the data and config homes, and
// its settings file, are the user's only after a start: on a fresh home, and
// where an earlier version left them open. The homes themselves are left as
// they were. QSettings then rewrites the file with its mode kept.
TEST(PrivateFolders, AStartMakesTheOrganisationFoldersAndTheSettingsFileTheUsersOnly)
{
    const taldo::test::Umask usual;
    QTemporaryDir dir;
    QTemporaryDir runtime;
    taldo::test::PrivateBus bus;
    const fs::path home = dir.path().toStdString();
    const fs::path data = home / "data/TALDO";
    const fs::path config = home / "config/TALDO";
    const fs::path settings = config / "taldo-trainer.conf";
    // As a user's home has them.
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");

    struct Case {
        const char *name;
        std::function<void()> before;
    };
    const auto loosen = [](const fs::path &path, unsigned mode) {
        fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
    };
    for (const Case &c : {Case{"a fresh home", [] {}},
                          Case{"what an earlier version left open", [&] {
                                   fs::create_directories(config);
                                   for (const fs::path &folder : {data, data / "taldo-trainer", config})
                                       loosen(folder, 0755);
                                   std::ofstream(settings, std::ios::app) << "[General]\ntaldo.route=home\n";
                                   loosen(settings, 0644);
                               }}}) {
        SCOPED_TRACE(c.name);
        c.before();
        startOnce(home, runtime.path(), bus.address);
        std::cout << c.name << ":\n"
                  << taldo::test::listing(taldo::test::modesUnder(home / "data"))
                  << taldo::test::listing(taldo::test::modesUnder(home / "config"));
        for (const fs::path &folder : {data, data / "taldo-trainer", config})
            EXPECT_EQ(taldo::test::modeOf(folder), 0700u) << folder;
        EXPECT_EQ(taldo::test::modeOf(settings), 0600u) << settings;
        for (const fs::path &folder : {home / "data", home / "config"})
            EXPECT_EQ(taldo::test::modeOf(folder), 0755u) << folder << " is the user's home, not the application's";
    }

    QSettings written(QString::fromStdString(settings.string()), QSettings::NativeFormat);
    EXPECT_EQ(written.value("taldo.route").toString(), "home") << "what was stored is kept";
    written.setValue("taldo.route", "plan");
    written.sync();
    ASSERT_EQ(written.status(), QSettings::NoError);
    EXPECT_EQ(taldo::test::modeOf(settings), 0600u) << "a rewrite keeps the mode";
}

} // namespace
} // namespace taldo::app::test
