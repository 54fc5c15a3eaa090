/*
 * Checks the log export from two sides: through a started model whose save panel is stubbed, and
 * through the LogExport functions called directly. The fixture puts rides, journals and outbox
 * rows into the guest partition, `chosen` decides what the panel answers, and the files written
 * are read back and compared with what went in. Layout, content and payloads are judged by
 * python3, jq and base64, so those programs must be installed. Where the app's own log is part of
 * the check, the log sink is installed before the model starts and uninstalled before the files
 * are read.
 */
#include "AppFixture.h"

#include "app/support/LogExport.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogSink.h"
#include "store/Database.h"
#include "support/HangGuard.h"

#include <QFile>
#include <QProcess>

#include <fstream>

namespace taldo::app::test {
namespace {

// The panel's answer: a folder, or nullopt for a cancel. The folder is taken by value so that the
// coroutine's frame holds its own copy.
QCoro::Task<FileChoice> answer(std::optional<fs::path> folder) { co_return FileChoice{folder, std::nullopt}; }

// Reads the bytes as they are, without newline translation. A file that cannot be opened reads as
// an empty string, not as an error.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program over `input`; its standard output (the test fails when it
// cannot run or exits with an error).
std::string run(const QString &program, const QStringList &arguments, const std::string &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(taldo::test::hangGuardMs)) {
        ADD_FAILURE() << program.toStdString() << " did not start (run scripts/install-deps)";
        // The failure recorded above does not end the test: the caller goes on with an empty text.
        return {};
    }
    process.write(input.data(), static_cast<qint64>(input.size()));
    // The programs used here read standard input to its end, so without this they would wait for
    // more until the hang guard runs out.
    process.closeWriteChannel();
    process.waitForFinished(taldo::test::hangGuardMs);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// What the python standard library writes for the same JSON with sorted
// keys, two blanks of indent, " : " and escaped slashes.
std::string pythonForm(const std::string &json)
{
    return run(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys; sys.stdout.write(json.dumps(json.loads(sys.stdin.read()), indent=2, "
                               "sort_keys=True, ensure_ascii=False, separators=(',', ' : ')).replace('/', '\\\\/'))")},
               json);
}

// Evens out key order, blanks and escapes, so that two texts compare equal when their JSON content
// is equal.
std::string jqSorted(const std::string &json) { return run(QStringLiteral("jq"), {QStringLiteral("-S"), "."}, json); }

// The helpers that store rides and outbox items go through the model's repositories, so a test has
// to call started() before it uses them.
class Export : public AppFixture {
protected:
    Export()
    {
        // `chosen` is read when the panel is asked for, not here, so a test can still set it after
        // the model has started.
        chooseFile = [this](SavePanel panel) {
            panels.push_back(panel);
            return answer(chosen);
        };
    }

    fs::path out(const std::string &name) const { return fs::path(dir.path().toStdString()) / name; }

    // Stores a guest ride and, unless `journal` is false, a journal file where the partition
    // expects it. The journal holds the ride's own id, so comparing bytes later also tells whether
    // the right ride's file was copied. updatedAt is the present for old rides too, which leaves
    // startedAtMs as the only time that sets them apart.
    store::RideRecord ride(std::optional<std::int64_t> startedAtMs, store::RideState state, bool journal = true)
    {
        store::RideRecord r;
        r.id = core::Uuid::random();
        r.athleteId = std::string(store::Paths::guest);
        r.state = state;
        r.startedAtMs = startedAtMs;
        r.updatedAt = clock->wall();
        runtime::syncWait(model->rides()->upsert(r));
        if (journal) {
            const fs::path path = store::Paths::journal(r.id, r.athleteId);
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << "{\"t\":\"start\",\"id\":\"" << r.id.toString() << "\"}\t1234\n";
        }
        return r;
    }

    // Queues an item created `ageSeconds` ago, with its next attempt two minutes ahead. The
    // payload is stored as raw bytes and need not be valid text.
    store::OutboxItem item(store::OutboxState state, std::string payload, std::optional<std::string> lastError,
                           double ageSeconds)
    {
        store::OutboxItem i(core::Uuid::random(), store::OutboxKind::uploadRide,
                            store::sql::Bytes(payload.begin(), payload.end()), 2, clock->wall() + 120.0,
                            std::move(lastError), state, clock->wall() - ageSeconds);
        runtime::syncWait(model->outbox()->enqueue(i));
        return i;
    }

    std::vector<SavePanel> panels;
    // Left empty, it makes the panel answer with a cancel.
    std::optional<fs::path> chosen;
};

TEST_F(Export, CancelledPanelWritesNothing)
{
    AppModel &app = started();
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), std::nullopt);
    ASSERT_EQ(panels.size(), 1u);
    // The virtual clock has not moved since the export, so the suggested name can be worked out
    // again from the same minute.
    EXPECT_EQ(panels[0], (SavePanel{"Exportar log", "Exportar", LogExport::folderName(clock->wall())}));
    // A cancel is not an error, so the rider is told nothing.
    EXPECT_FALSE(app.banner());
}

// A guest partition with an outbox in several states, pull stamps, an
// active ride that started days ago and rides around the 24-hour edge.
TEST_F(Export, WritesTheFolderOfAPartition)
{
    runtime::LogSink::install(std::make_shared<runtime::LogFile>(dir.path() + "/taldo-trainer-log.jsonl"));
    AppModel &app = started();
    // This is 2024-07-01T21:59:30Z, the exportedAt expected below; the pull stamps and ride starts
    // are counted back from it.
    clock->setWall(core::Instant::fromUnixSeconds(1719871170.0));
    const auto nowMs = static_cast<std::int64_t>(clock->wall().unixSeconds() * 1000.0);
    const auto a = item(store::OutboxState::pending, R"({"fitPath":"/r/a.fit"})", std::nullopt, 30);
    // These bytes are not valid UTF-8, so they only survive in JSON when encoded. The error text
    // has an accent, a slash and quotes, to exercise the escaping.
    const auto b = item(store::OutboxState::failed, "\x01\xff\xfe", "Límite: 5/5 \"intentos\"", 20);
    // A finished item is still listed in outbox.json but does not count as waiting: three items
    // are written, while outboxDepth is 2.
    const auto c = item(store::OutboxState::done, "{}", "antiguo", 10);
    // The status keeps the key without its "lastPull." prefix: this one becomes "me", 60 s before
    // the export, so 21:58:30. In the next one the later dot stays, giving "trainer.sessions".
    runtime::syncWait(app.settings()->set("lastPull.me", clock->wall() - 60.0));
    runtime::syncWait(app.settings()->set("lastPull.trainer.sessions", clock->wall() - 3600.0));
    // Far outside the 24 hours, but a paused ride counts as the active one and its journal is
    // exported whatever its age.
    const auto active = ride(nowMs - 5 * 86'400'000, store::RideState::paused);
    // Exactly 24 hours old is still inside; the next ride, one millisecond older, is out.
    const auto edge = ride(nowMs - 86'400'000, store::RideState::synced);
    const auto older = ride(nowMs - 86'400'000 - 1, store::RideState::synced);
    const auto recent = ride(nowMs - 1000, store::RideState::savedLocal);
    // Recent enough, but with no journal file on disk: it is passed over and the export still
    // succeeds.
    const auto noJournal = ride(nowMs - 2000, store::RideState::savedLocal, false);
    // Without a start time a ride cannot be placed within the 24 hours, so its journal stays out
    // although the file exists.
    const auto notStarted = ride(std::nullopt, store::RideState::savedLocal);

    // Nothing has created the "exports" folder: the export has to make the parents too.
    chosen = out("exports") / LogExport::folderName(clock->wall());
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), chosen);
    // A second export into the same folder logs the first one.
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), chosen);
    runtime::LogSink::uninstall();
    EXPECT_FALSE(app.banner());

    const std::string outbox = readFile(*chosen / "outbox.json");
    const std::string status = readFile(*chosen / "sync-status.json");
    // Rewriting the file in python's form must change nothing, which holds only if it already has
    // that key order, indent and escaping.
    EXPECT_EQ(outbox, pythonForm(outbox));
    EXPECT_EQ(status, pythonForm(status));
    EXPECT_NE(outbox.find(R"("lastError" : "Límite: 5\/5 \"intentos\"")"), std::string::npos) << outbox;
    EXPECT_EQ(jqSorted(status), jqSorted(R"({"athleteId":"guest","auth":"signedOut","exportedAt":"2024-07-01T21:59:30Z",
        "isOnline":true,"lastPull":{"me":"2024-07-01T21:58:30Z","trainer.sessions":"2024-07-01T20:59:30Z"},
        "outboxDepth":2})"));

    const auto items = core::json::parse(outbox);
    ASSERT_EQ(items.size(), 3u);
    // Created 30, 20 and 10 seconds ago: the file lists the oldest first.
    const std::vector<store::OutboxItem> expected{a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto &written = items[i];
        EXPECT_EQ(written.at("id"), expected[i].id.toString());
        EXPECT_EQ(written.at("createdAt"), expected[i].createdAt.iso8601());
        EXPECT_EQ(written.at("nextAttempt"), expected[i].nextAttempt.iso8601());
        // An item without an error has no lastError key at all, rather than a null.
        EXPECT_EQ(written.contains("lastError"), expected[i].lastError.has_value());
        const std::string payload = run(QStringLiteral("base64"), {QStringLiteral("-d")},
                                        written.at("payload").get<std::string>());
        EXPECT_EQ(store::sql::Bytes(payload.begin(), payload.end()), expected[i].payload);
    }

    std::set<std::string> journals;
    // Directory order is unspecified, so the names go into a set. An extra journal would fail the
    // comparison as much as a missing one.
    for (const auto &entry : fs::directory_iterator(*chosen))
        if (entry.path().filename().string().starts_with("journal-"))
            journals.insert(entry.path().filename().string());
    EXPECT_EQ(journals, (std::set<std::string>{LogExport::journalName(active.id), LogExport::journalName(edge.id),
                                               LogExport::journalName(recent.id)}));
    for (const auto &r : {active, edge, recent})
        EXPECT_EQ(readFile(*chosen / LogExport::journalName(r.id)), readFile(store::Paths::journal(r.id, std::string("guest"))));
    (void)older, (void)noJournal, (void)notStarted;

    const std::string log = readFile(*chosen / "taldo-trainer.log");
    // The match begins at the Z that ends the timestamp, so the time itself is not compared.
    EXPECT_NE(log.find("Z [app] info log exported\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Z [default]"), std::string::npos);
}

// The active ride started a minute ago is also among the recent rides: its
// journal is gathered once, first.
TEST_F(Export, TheActiveRideIsGatheredOnce)
{
    AppModel &app = started();
    const auto nowMs = static_cast<std::int64_t>(clock->wall().unixSeconds() * 1000.0);
    const auto recent = ride(nowMs - 120'000, store::RideState::savedLocal);
    const auto active = ride(nowMs - 60'000, store::RideState::paused);
    const auto contents = runtime::syncWait(
        LogExport::collect("guest", app.syncStatus(), app.outbox(), app.rides(), clock->wall()));
    std::vector<core::Uuid> gathered;
    for (const auto &journal : contents.journals)
        gathered.push_back(journal.rideId);
    EXPECT_EQ(gathered, (std::vector<core::Uuid>{active.id, recent.id}));
}

// The auth service's answer to a refresh is cut inside a token: the ride's
// start logs that it has no metabolic profile, and neither that line nor
// any other, in the log file or the export, holds a piece of the token.
TEST_F(Export, ACutRefreshAnswerLeavesNoTokenInTheLog)
{
    const std::string access = "QmFjY2Vzcy10b2tlbi0xMjM0NTY3ODkw";
    const std::string refresh = "r8Kp2VnXq7LmT4wZ";
    const std::string whole = R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                              R"(","expires_in":3600,"user":{"id":"u-1"}})";
    const QString logPath = dir.path() + "/taldo-trainer-log.jsonl";
    runtime::LogSink::install(std::make_shared<runtime::LogFile>(logPath));
    // Only one second of validity is left, so the model asks the token route for a refresh.
    const api::Tokens expiring{"at-0", "rt-0", clock->wall() + 1.0, "u-1", "ana@example.org"};
    const std::string stored = core::json::encodeText(expiring);
    // Stored before the model is made, so that it starts with this session.
    runtime::syncWait(secrets->write("auth.tokens", sync::SecretStore::Bytes(stored.begin(), stored.end())));
    const auto cutInside = [&](const std::string &token) {
        // Keeps the answer up to the eighth character of the token, which leaves broken JSON. For
        // the access token that is 17 characters of opening plus 8, so 25 in all.
        const std::string cut = whole.substr(0, whole.find(token) + 8);
        server.route("POST", "/sb/auth/v1/token", Reply::json(200, QByteArray::fromStdString(cut)));
    };
    cutInside(access);
    AppModel &app = started();
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()).missingReason, "faltante: perfil QV-7 no descargado");
    cutInside(refresh);
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()).missingReason, "faltante: perfil QV-7 no descargado");
    chosen = out("exports") / LogExport::folderName(clock->wall());
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), chosen);
    runtime::LogSink::uninstall();

    const std::string file = readFile(logPath.toStdString());
    const std::string exported = readFile(*chosen / "taldo-trainer.log");
    // The line must be there in both files; otherwise finding no token in them would prove
    // nothing.
    EXPECT_NE(file.find("metabolic profile unavailable"), std::string::npos) << file;
    EXPECT_NE(exported.find("metabolic profile unavailable"), std::string::npos) << exported;
    // Eight characters are all the cut answers held of each token, so a search for a longer piece
    // could never match.
    for (const std::string &piece : {access.substr(0, 8), refresh.substr(0, 8)}) {
        EXPECT_EQ(file.find(piece), std::string::npos) << file;
        EXPECT_EQ(exported.find(piece), std::string::npos) << exported;
    }
}

TEST_F(Export, UnwritableFolderGivesABanner)
{
    AppModel &app = started();
    const fs::path blocker = out("blocker");
    std::ofstream(blocker) << "x";
    // The parent is a regular file, so no folder can be created under it.
    chosen = blocker / "TALDO-Zidezed-log-x";
    EXPECT_EQ(runtime::syncWait(app.exportLogs()), std::nullopt);
    ASSERT_TRUE(app.banner());
    EXPECT_TRUE(app.banner()->text.starts_with("No se pudo exportar el log: ")) << app.banner()->text;
    // Some reason must follow the prefix; its wording is left open.
    EXPECT_GT(app.banner()->text.size(), std::string("No se pudo exportar el log: ").size());
    EXPECT_EQ(app.banner()->tone, design::ChipTone::bad);
}

TEST_F(Export, AFailedFileStopsTheWriteAndKeepsWhatCameBefore)
{
    const fs::path folder = out("half");
    fs::create_directories(folder / "outbox.json"); // a folder where a file must go
    // In order: the log, the outbox, the status and the journals. The write follows that order, so
    // the log is already on disk when the outbox fails and the status is never reached.
    LogExport::Contents contents{"línea\n", "[]", "{}", {}};
    EXPECT_THROW(runtime::syncWait(LogExport::write(contents, folder)), std::exception);
    EXPECT_EQ(readFile(folder / "taldo-trainer.log"), "línea\n");
    EXPECT_FALSE(fs::exists(folder / "sync-status.json"));
}

// Without a partition there is no status to read: the account is given as "faltante", and isOnline
// and outboxDepth are left out instead of being written as false or 0.
TEST(LogExportPieces, NoPartitionGivesEmptyFilesAndTheMissingAccount)
{
    const auto contents = runtime::syncWait(LogExport::collect(
        "guest", std::nullopt, std::nullopt, std::nullopt, core::Instant::fromUnixSeconds(1719871170.0)));
    EXPECT_EQ(contents.outbox, "[]");
    EXPECT_EQ(contents.status, "{\n  \"athleteId\" : \"guest\",\n  \"auth\" : \"faltante\",\n"
                               "  \"exportedAt\" : \"2024-07-01T21:59:30Z\",\n  \"lastPull\" : {}\n}");
    EXPECT_TRUE(contents.journals.empty());
}

// A locked account carries its code in the word, while a signed-in one does not show the user's
// id.
TEST(LogExportPieces, AccountWords)
{
    const auto now = core::Instant::fromUnixSeconds(0);
    const std::vector<std::pair<sync::AuthState, std::string>> cases{
        {sync::SignedIn{"u-1", std::nullopt}, "signedIn"},
        {sync::Locked{403}, "locked(403)"},
        {sync::SignedOut{}, "signedOut"}};
    for (const auto &[auth, word] : cases)
        EXPECT_EQ(LogExport::summary("a", now, sync::SyncStatusSnapshot{{}, {}, false, auth}).auth, word);
}

TEST(LogExportPieces, LogLinesKeepTheAppsCategoriesWithTheirLevelWords)
{
    // The quarter second is dropped: the lines below show 21:59:30Z.
    const auto at = core::Instant::fromUnixSeconds(1719871170.25);
    const std::vector<runtime::LogEntry> entries{
        {at, "debug", "devices", "d"}, {at, "info", "app", "log exported"}, {at, "warning", "pull", "w"},
        {at, "critical", "session", "c"}, {at, "fatal", "sync", "f"},      {at, "odd", "auth", "o"},
        {at, "info", "qt.network", "not ours"}, {at, "info", "default", "not ours"}};
    // Warning becomes error, critical and fatal both become fault, and an unknown level becomes a
    // dash. The qt.network and default entries are left out, so eight entries give six lines.
    EXPECT_EQ(LogExport::logText(entries), "2024-07-01T21:59:30Z [devices] debug d\n"
                                           "2024-07-01T21:59:30Z [app] info log exported\n"
                                           "2024-07-01T21:59:30Z [pull] error w\n"
                                           "2024-07-01T21:59:30Z [session] fault c\n"
                                           "2024-07-01T21:59:30Z [sync] fault f\n"
                                           "2024-07-01T21:59:30Z [auth] - o\n");
    // When the filter leaves nothing, the text says so instead of being empty.
    EXPECT_EQ(LogExport::logText({{at, "info", "default", "x"}}), "Sin entradas de registro en las últimas 24 h.\n");
}

TEST(LogExportPieces, FolderNamedByTheLocalMinute)
{
    // The C library takes up a changed TZ at tzset(). The zone belongs to the whole process, so it
    // is unset again below; otherwise later tests would run on Madrid time.
    qputenv("TZ", "Europe/Madrid");
    tzset();
    // 2024-07-01 21:59:30 UTC is 23:59 in Madrid (summer time).
    EXPECT_EQ(LogExport::folderName(core::Instant::fromUnixSeconds(1719871170.0)), "TALDO-Zidezed-log-20240701-2359");
    qunsetenv("TZ");
    tzset();
}

} // namespace
} // namespace taldo::app::test
