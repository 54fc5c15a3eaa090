#include "RideFixture.h"

#include "runtime/LogFile.h"
#include "runtime/LogSink.h"
#include "store/Paths.h"
#include "support/FileModes.h"

#include <iostream>

namespace taldo::app::test {
namespace {

QCoro::Task<FileChoice> answer(std::optional<fs::path> folder) { co_return FileChoice{std::move(folder), std::nullopt}; }

// A guest records a short ride and exports the log, with the usual umask:
// everything the application keeps holds heart rate, power or what the
// athlete did, and is the user's only; the export, in a folder the athlete
// chose, keeps the usual mode.
TEST_F(RideFixture, WhatTheApplicationKeepsIsTheUsersOnly)
{
    const taldo::test::Umask usual;
    const fs::path exported = fs::path(dir.path().toStdString()) / "exports/TALDO-Zidezed-log";
    chooseFile = [&](SavePanel) { return answer(exported); };
    runtime::LogSink::install(std::make_shared<runtime::LogFile>(runtime::LogFile::defaultPath()));
    AppModel &app = ready();
    launch(app, "10s 150w");
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    session->start();
    settle([&] { return session->history().size() >= 5; });
    runtime::syncWait(app.finishActive());
    ASSERT_TRUE(app.selectedRideId());
    const auto record = runtime::syncWait(app.rides()->get(*app.selectedRideId()));
    ASSERT_TRUE(record && record->fitPath);
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), exported);
    runtime::LogSink::uninstall();

    const fs::path data = fs::path(dir.path().toStdString()) / "data";
    const auto kept = taldo::test::modesUnder(data);
    std::cout << "What the application keeps:\n" << taldo::test::listing(kept);
    for (const auto &entry : kept)
        EXPECT_EQ(entry.mode, entry.folder ? 0700u : 0600u) << entry.path;
    const fs::path database = store::Paths::database("guest");
    for (const fs::path &path : {fs::path(runtime::LogFile::defaultPath().toStdString()), database,
                                 fs::path(database.string() + "-wal"), fs::path(database.string() + "-shm"),
                                 store::Paths::journal(record->id, std::string("guest")), fs::path(*record->fitPath)})
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const auto &e) { return e.path == path; }))
            << path;

    const auto shared = taldo::test::modesUnder(exported);
    std::cout << "The export:\n" << taldo::test::listing(shared);
    ASSERT_EQ(shared.size(), 5u) << taldo::test::listing(shared);
    for (const auto &entry : shared)
        EXPECT_EQ(entry.mode, entry.folder ? 0755u : 0644u) << entry.path;
}

} // namespace
} // namespace taldo::app::test
