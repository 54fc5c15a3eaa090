/*
 * Covers the path of a log entry from a Qt logging call to a line on disk and back. LogSink
 * receives the qCWarning and qCInfo messages and stores them through a LogFile, which writes one
 * JSON object per line and rotates to a second file at a size limit. The sink is installed for the
 * whole process, so the test that installs it also removes it. Masking of secrets, file
 * permissions and category names are checked separately.
 */
#include "runtime/LogCategories.h"
#include "runtime/LogFile.h"
#include "runtime/LogSink.h"
#include "support/FileModes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace taldo::runtime;
using taldo::core::Instant;

namespace {

Instant at(double unixSeconds) { return Instant::fromUnixSeconds(unixSeconds); }

TEST(LogFile, WritesOneSortedJsonLinePerEntryAndReadsItBack)
{
    LogEntry entry{at(1709632800.25), "info", "devices", "conectado \"Zidezed\"\nsegunda línea"};
    // The keys come out in alphabetical order. The newline inside the message is written as a
    // backslash and an n, so the entry stays on one line; the quarter second becomes .250.
    EXPECT_EQ(LogFile::encodeLine(entry),
              R"({"category":"devices","level":"info","message":"conectado \"Zidezed\"\nsegunda línea",)"
              R"("time":"2024-03-05T10:00:00.250Z"})");
    EXPECT_EQ(LogFile::decodeLine(LogFile::encodeLine(entry)), entry);
}

TEST(LogFile, SkipsLinesThatAreNotEntries)
{
    // In order: an empty line, text that is not JSON, an array instead of an object, missing
    // fields, a time that does not parse, and a level of the wrong type.
    for (const char *line : {"", "not json", "[]", R"({"time":"2024-03-05T10:00:00Z","level":"info"})",
                             R"({"time":"ayer","level":"info","category":"app","message":"x"})",
                             R"({"time":"2024-03-05T10:00:00Z","level":1,"category":"app","message":"x"})"})
        EXPECT_FALSE(LogFile::decodeLine(line)) << line;
}

TEST(LogFile, RotatesAtItsLimitAndReadsBothFilesInOrder)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet; LogFile has to create it.
    const QString path = dir.filePath("sub/log.jsonl");
    constexpr qint64 limit = 1000;
    LogFile file(path, limit);
    // Each line takes more than 80 bytes, so forty come to over 3000, more than the two files may
    // hold together. The oldest entries must therefore be lost, which the check for fewer than 40
    // relies on.
    for (int i = 0; i < 40; ++i)
        file.append({at(1000.0 + i), "info", "app", "entrada " + std::to_string(i)});

    EXPECT_LE(QFileInfo(path).size(), limit);
    EXPECT_LE(QFileInfo(path + ".1").size(), limit);
    auto entries = file.read(at(0));
    ASSERT_FALSE(entries.empty());
    EXPECT_LT(entries.size(), 40u);
    EXPECT_EQ(entries.back().message, "entrada 39");
    // Strictly rising times across both files show that the rotated file is read before the
    // current one and that no entry appears twice.
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].time, entries[i].time);

    // Entry i carries the time 1000 + i, so 1037 selects 37, 38 and 39: the lower bound is
    // inclusive.
    auto recent = file.read(at(1037.0));
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent.front().message, "entrada 37");
}

// The log names rides and devices. An earlier version left the folder and
// the files readable by all; they are tightened when the log opens.
TEST(LogFile, TheFolderAndBothFilesAreTheUsersOnly)
{
    const taldo::test::Umask usual;
    QTemporaryDir dir;
    const std::filesystem::path fresh = dir.filePath("new/sub").toStdString();
    {
        // Ten entries do not fit in 300 bytes, so this also creates log.jsonl.1, whose mode is
        // checked below.
        LogFile file(QString::fromStdString((fresh / "log.jsonl").string()), 300);
        for (int i = 0; i < 10; ++i)
            file.append({at(1000.0 + i), "info", "app", "entrada " + std::to_string(i)});
    }
    const std::filesystem::path old = dir.filePath("old").toStdString();
    std::filesystem::create_directories(old);
    for (const char *name : {"log.jsonl", "log.jsonl.1"})
        QFile(QString::fromStdString((old / name).string())).open(QIODevice::WriteOnly);
    // Confirms that the old files start out readable by others; otherwise the 0600 check could
    // pass without any tightening.
    ASSERT_EQ(taldo::test::modeOf(old / "log.jsonl"), 0644u);
    // Nothing is appended here: opening the log has to be enough to tighten the folder and both
    // files.
    LogFile reopened(QString::fromStdString((old / "log.jsonl").string()));

    for (const auto &path : {fresh.parent_path(), fresh, old})
        EXPECT_EQ(taldo::test::modeOf(path), 0700u) << path;
    for (const auto &path : {fresh / "log.jsonl", fresh / "log.jsonl.1", old / "log.jsonl", old / "log.jsonl.1"})
        EXPECT_EQ(taldo::test::modeOf(path), 0600u) << path;
}

TEST(LogSink, WritesTheCategoryAndLevelAndReadsBackOnlyThisLaunchsRecentEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.jsonl");
    {
        // Leaves an entry in the same file before the sink is installed; it must not show up among
        // the recent ones.
        LogFile earlier(path);
        earlier.append({at(1000.0), "info", "app", "de un arranque anterior"});
    }
    LogSink::install(std::make_shared<LogFile>(path));
    qCWarning(lcDevices) << "enlace perdido";
    qCInfo(lcRecovery) << "viaje recuperado";
    const auto now = Instant::fromUnixSeconds(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    // Reading one second past now leaves room for the entries just written. Read from two days
    // later, the same entries are too old and the list is empty.
    auto entries = LogSink::recentEntries(now + 1.0);
    auto dayLater = LogSink::recentEntries(now + 2 * 86400.0);
    // Comes before the assertions because a failed ASSERT returns from the test and would leave
    // the sink installed for the tests that follow.
    LogSink::uninstall();

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, "devices");
    EXPECT_EQ(entries[0].level, "warning");
    EXPECT_EQ(entries[0].message, "enlace perdido");
    EXPECT_EQ(entries[1].category, "recovery");
    EXPECT_EQ(entries[1].level, "info");
    EXPECT_TRUE(dayLater.empty());
}

TEST(LogSink, MasksWhatLooksLikeASecret)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // The cases come in both directions. A value after a secret's key, a bearer token and a
    // three-part dotted token are hidden, while the surrounding text stays. Words such as "token
    // expired", or refresh_token used as the value of grant_type, must pass unchanged.
    const std::vector<Case> cases{
        {"Authorization: Bearer abc.def-123", "Authorization: Bearer <oculto>"},
        {"token eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl caducado", "token <oculto> caducado"},
        {R"({"access_token":"xyz","expires_in":3600})", R"({"access_token":"<oculto>","expires_in":3600})"},
        {"grant_type=refresh_token&refresh_token=r1&x=1", "grant_type=refresh_token&refresh_token=<oculto>&x=1"},
        {"password: hunter2", "password: <oculto>"},
        {"apikey=k1 sent", "apikey=<oculto> sent"},
        {"refresh failed: 401 (token expired)", "refresh failed: 401 (token expired)"},
        {"ride 3F2A saved, 120 samples", "ride 3F2A saved, 120 samples"},
        // A quoted secret is hidden up to its closing quote, spaces and commas included.
        {R"({"password":"correct horse, battery","email":"a@b.c"})",
         R"({"password":"<oculto>","email":"a@b.c"})"},
        {"secret='two words' kept", "secret='<oculto>' kept"},
        // A string logged through QDebug arrives quoted, its own quotes escaped.
        {R"(body "{\"refresh_token\":\"r1 x\",\"n\":1}")", R"(body "{\"refresh_token\":\"<oculto>\",\"n\":1}")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogSink::maskSecrets(c.in), c.out) << c.in;
}

TEST(LogCategories, HaveTheAreaNames)
{
    const std::vector<std::pair<const QLoggingCategory &, const char *>> categories{
        {lcApp(), "app"},         {lcSession(), "session"}, {lcDevices(), "devices"}, {lcAudio(), "audio"},
        {lcAuth(), "auth"},       {lcPull(), "pull"},       {lcOutbox(), "outbox"},   {lcMirror(), "mirror"},
        {lcRecovery(), "recovery"}, {lcSync(), "sync"}};
    // EXPECT_STREQ compares the characters; a plain comparison would compare two pointers.
    for (const auto &[category, name] : categories)
        EXPECT_STREQ(category.categoryName(), name);
}

} // namespace
