#include "LaunchFixture.h"
#include "support/FileModes.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace taldo::app::test {
namespace {

namespace fs = std::filesystem;

using PrivateFolders = Launches;

// The folders the application keeps under the data and config homes, and
// its settings file, are the user's only after a start: on a fresh home, and
// where an earlier version left them open. The homes themselves are left as
// they were. QSettings then rewrites the file with its mode kept.
TEST_F(PrivateFolders, AStartMakesTheOrganisationFoldersAndTheSettingsFileTheUsersOnly)
{
    const taldo::test::Umask usual;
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
        // It quits after its first frame.
        const auto process = launch(ending());
        ASSERT_TRUE(ended(*process));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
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
