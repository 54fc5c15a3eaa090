#include "AppFixture.h"

#include <QFile>

namespace taldo::app::test {
namespace {

QCoro::Task<std::optional<fs::path>> answer(std::optional<fs::path> folder) { co_return folder; }

class LogExport : public AppFixture {
protected:
    LogExport()
    {
        chooseFile = [this](SavePanel panel) {
            panels.push_back(panel);
            return answer(chosen);
        };
    }

    static QCoro::Task<void> writeInto(AppModel &, fs::path folder)
    {
        fs::create_directories(folder);
        QFile file(QString::fromStdString((folder / "taldo-trainer.log").string()));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the log");
        co_return;
    }

    std::vector<SavePanel> panels;
    std::optional<fs::path> chosen;
};

TEST_F(LogExport, CancelledPanelDoesNothing)
{
    AppModel &app = started();
    app.setLogWriter(writeInto);
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), std::nullopt);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].title, "Exportar log");
    EXPECT_EQ(panels[0].button, "Exportar");
    EXPECT_EQ(panels[0].proposedName, AppModel::logFolderName(clock->wall()));
    EXPECT_FALSE(app.banner());
}

TEST_F(LogExport, WrittenFolder)
{
    AppModel &app = started();
    app.setLogWriter(writeInto);
    chosen = fs::path(dir.path().toStdString()) / "out" / "TALDO-Zidezed-log-x";
    taldo::test::LogCapture log;
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), chosen);
    EXPECT_TRUE(fs::exists(*chosen / "taldo-trainer.log"));
    const auto lines = log.messages("app");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log exported"), lines.end());
}

// A file where the folder's parent should be: no folder can be made there
// (whoever runs the test).
TEST_F(LogExport, UnwritableFolderGivesABanner)
{
    AppModel &app = started();
    app.setLogWriter(writeInto);
    const fs::path blocker = fs::path(dir.path().toStdString()) / "blocker";
    QFile file(QString::fromStdString(blocker.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    chosen = blocker / "TALDO-Zidezed-log-x";
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), std::nullopt);
    ASSERT_TRUE(app.banner());
    EXPECT_TRUE(app.banner()->text.starts_with("No se pudo exportar el log: ")) << app.banner()->text;
    EXPECT_GT(app.banner()->text.size(), std::string("No se pudo exportar el log: ").size());
    EXPECT_EQ(app.banner()->tone, design::ChipTone::bad);
}

TEST(LogFolder, NamedByTheLocalMinute)
{
    qputenv("TZ", "Europe/Madrid");
    tzset();
    // 2024-07-01 21:59:30 UTC is 23:59 in Madrid (summer time).
    EXPECT_EQ(AppModel::logFolderName(core::Instant::fromUnixSeconds(1719871170.0)), "TALDO-Zidezed-log-20240701-2359");
    qunsetenv("TZ");
    tzset();
}

} // namespace
} // namespace taldo::app::test
