/*
 * Builds the support export in two phases. collect awaits the outbox, the sync snapshot and the
 * ride list in turn, then hands the results to a file thread that finds the journals, reads the
 * log and encodes the JSON. write takes the finished Contents to another file thread, where
 * writeNow creates the folder and fills it. Read failures in the first phase become empty or
 * substitute values, while failures in the second are thrown with the name of the file or folder
 * concerned.
 */
#include "app/support/LogExport.h"

#include "app/support/CopyOver.h"
#include "app/support/PrettyJson.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogSink.h"
#include "store/Paths.h"
#include "sync/FileThread.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <set>
#include <stdexcept>

namespace taldo::app {

namespace fs = std::filesystem;
using core::json::Json;

namespace {

// The application's own areas; whatever else was logged (Qt's own
// categories, "default") stays out of the export.
constexpr std::array<std::string_view, 10> categories{"app",   "session", "devices", "audio",    "auth",
                                                      "pull",  "outbox",  "mirror",  "recovery", "sync"};

// Renames the sink's levels for the export, each one step up from warning on: "warning" is printed
// as "error", and "critical" and "fatal" both as "fault". A reader of the exported log therefore
// can't tell those last two apart. An unknown level becomes "-", which keeps the line's columns in
// place.
std::string_view levelWord(std::string_view level)
{
    if (level == "debug")
        return "debug";
    if (level == "info")
        return "info";
    if (level == "warning")
        return "error";
    if (level == "critical" || level == "fatal")
        return "fault";
    return "-";
}

// Flattens the auth variant into one word for the status file. Only the locked state carries a
// detail: a status of 403 gives "locked(403)". Any alternative other than SignedIn and Locked
// reads as "signedOut".
std::string authWord(const sync::AuthState &auth)
{
    if (std::holds_alternative<sync::SignedIn>(auth))
        return "signedIn";
    if (const auto *locked = std::get_if<sync::Locked>(&auth))
        return "locked(" + std::to_string(locked->status) + ")";
    return "signedOut";
}

QString q(const fs::path &path) { return QString::fromStdString(path.string()); }

// Replaces the target as a whole: QSaveFile collects the bytes in a temporary file and renames it
// on commit. A throw before that discards the temporary file, so an earlier file of the same name
// stays intact.
void writeFile(const fs::path &path, const std::string &bytes)
{
    QSaveFile file(q(path));
    // Where no temporary file can be created beside the target, open fails instead of overwriting
    // the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(path.filename().string() + ": " + file.errorString().toStdString());
    // A short write counts as a failure too, so a truncated file is never committed.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error(path.filename().string() + ": " + file.errorString().toStdString());
    // Data may still be flushed here, so a full disk can show up only at this point; the target
    // doesn't change until commit succeeds.
    if (!file.commit())
        throw std::runtime_error(path.filename().string() + ": " + file.errorString().toStdString());
}

} // namespace

std::string LogExport::folderName(core::Instant now)
{
    // Rounds down to the whole millisecond, also before the epoch: 1.2345 s gives 1234. The name
    // only goes down to the minute, so two exports within one minute propose the same folder.
    const auto ms = static_cast<qint64>(std::floor(now.unixSeconds() * 1000.0));
    return "TALDO-Zidezed-log-"
           + QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-HHmm")).toStdString();
}

QCoro::Task<FileChoice> LogExport::chooseFolder(const ChooseFile &chooser, core::Instant now)
{
    // An empty function can't be called; the caller gets the same empty choice as after a cancel.
    if (!chooser)
        co_return FileChoice{};
    auto choosing = chooser(SavePanel{"Exportar log", "Exportar", folderName(now)});
    co_return co_await std::move(choosing);
}

// Writes one line per kept entry, as time, [category], level word and message, in the order given.
// A message with line breaks spreads over several lines, since nothing is escaped here.
std::string LogExport::logText(const std::vector<runtime::LogEntry> &entries)
{
    std::string text;
    for (const auto &entry : entries) {
        if (std::find(categories.begin(), categories.end(), entry.category) == categories.end())
            continue;
        text += entry.time.iso8601();
        text += " [";
        text += entry.category;
        text += "] ";
        text += levelWord(entry.level);
        text += ' ';
        text += entry.message;
        text += '\n';
    }
    // Reached both when there were no entries and when the category filter dropped them all; the
    // file then says so instead of being empty.
    if (text.empty())
        return std::string(noEntries) + "\n";
    return text;
}

std::string LogExport::osLog(core::Instant since)
{
    try {
        // The sink is given the end of the window and its length. collect passes now - 86400, so
        // adding the day back makes the end now again; another `since` still covers just the 24 h
        // that follow it.
        return logText(runtime::LogSink::recentEntries(since + 86400.0, 86400.0));
    } catch (const std::exception &error) {
        // The reason takes the place of the log text, so the rest of the export goes on and the
        // reader sees why the log is absent.
        return "El registro del sistema no está disponible: " + std::string(error.what()) + "\n";
    }
}

std::string LogExport::outboxJson(const std::vector<store::OutboxItem> &items)
{
    Json list = Json::array();
    for (const auto &item : items) {
        // The payload is raw bytes, which a JSON string can't hold in general, so it is exported
        // as base64. fromRawData isn't used: this QByteArray owns a copy.
        const QByteArray payload(reinterpret_cast<const char *>(item.payload.data()),
                                 static_cast<qsizetype>(item.payload.size()));
        Json object{{"attempts", item.attempts},
                    {"createdAt", item.createdAt.iso8601()},
                    {"id", item.id.toString()},
                    {"kind", std::string(core::toString(item.kind))},
                    {"nextAttempt", item.nextAttempt.iso8601()},
                    {"payload", payload.toBase64().toStdString()},
                    {"state", std::string(core::toString(item.state))},
                    {"updatedAt", item.updatedAt.iso8601()}};
        // The key is left out when there was no error, rather than written as null.
        if (item.lastError)
            object["lastError"] = *item.lastError;
        list.push_back(std::move(object));
    }
    return prettyJson(list);
}

std::string LogExport::statusJson(const StatusSummary &summary)
{
    // Starts as an object so that a summary without pulls prints {} and not null.
    Json lastPull = Json::object();
    for (const auto &[name, at] : summary.lastPull)
        lastPull[name] = at.iso8601();
    Json object{{"athleteId", summary.athleteId},
                {"auth", summary.auth},
                {"exportedAt", summary.exportedAt.iso8601()},
                {"lastPull", std::move(lastPull)}};
    // An absent key means the value is unknown, which differs from false here and from 0 for the
    // depth below.
    if (summary.isOnline)
        object["isOnline"] = *summary.isOnline;
    if (summary.outboxDepth)
        object["outboxDepth"] = *summary.outboxDepth;
    return prettyJson(object);
}

LogExport::StatusSummary LogExport::summary(std::string athleteId, core::Instant now,
                                            const std::optional<sync::SyncStatusSnapshot> &snapshot)
{
    // These values stand when no snapshot could be read: "faltante" as the auth word, no pulls,
    // and the online flag and depth unset.
    StatusSummary out{std::move(athleteId), now, std::nullopt, "faltante", {}, std::nullopt};
    if (!snapshot)
        return out;
    out.isOnline = snapshot->isOnline;
    out.auth = authWord(snapshot->auth);
    out.lastPull = snapshot->lastPull;
    // Counts what is still to be delivered: five pending items of which two are done give a depth
    // of 3.
    out.outboxDepth = static_cast<std::int64_t>(std::count_if(
        snapshot->pending.begin(), snapshot->pending.end(),
        [](const store::OutboxItem &item) { return item.state != store::OutboxState::done; }));
    return out;
}

// Each source has its own try block, so one that throws doesn't keep the others from being read.
// An absent repository or status is treated like one that failed.
QCoro::Task<LogExport::Contents> LogExport::collect(std::string athleteId, std::optional<sync::SyncStatus> status,
                                                    std::optional<store::OutboxRepository> outbox,
                                                    std::optional<store::RideRepository> rides, core::Instant now)
{
    std::vector<store::OutboxItem> items;
    if (outbox) {
        try {
            auto listing = outbox->all();
            items = co_await std::move(listing);
        } catch (const std::exception &) {
            items.clear();
        }
    }
    std::optional<sync::SyncStatusSnapshot> snapshot;
    if (status) {
        try {
            auto reading = status->snapshot();
            snapshot = co_await std::move(reading);
        } catch (const std::exception &) {
            snapshot.reset();
        }
    }
    // The rides whose journals are wanted, each once: the active ride
    // whenever it started, then the recent ones of the last 24 h.
    std::vector<core::Uuid> wanted;
    // Guards against duplicates, since the active ride usually turns up again in the recent list;
    // the vector keeps the order in which rides were first wanted.
    std::set<core::Uuid> seen;
    const auto want = [&](const core::Uuid &id) {
        if (seen.insert(id).second)
            wanted.push_back(id);
    };
    if (rides) {
        try {
            auto finding = rides->active();
            if (const auto active = co_await std::move(finding))
                want(active->id);
        } catch (const std::exception &) {
        }
        // Ride starts are in milliseconds, so the window is converted: a now of 1700000000 s gives
        // 1699913600000. A start exactly on that limit is still included, and a ride without a
        // start time is skipped.
        const auto windowStart = static_cast<std::int64_t>((now.unixSeconds() - 86400.0) * 1000.0);
        std::vector<store::RideRecord> recent;
        try {
            auto listing = rides->list(50);
            recent = co_await std::move(listing);
        } catch (const std::exception &) {
            recent.clear();
        }
        for (const auto &ride : recent)
            if (ride.startedAtMs && *ride.startedAtMs >= windowStart)
                want(ride.id);
    }
    StatusSummary summaryValue = summary(athleteId, now, snapshot);
    auto files = std::make_shared<sync::FileThread>();
    // The closure owns copies of everything it uses, so the work on the file thread holds no
    // reference into this coroutine's frame.
    auto gathering = sync::FileThread::run(
        files, [athleteId, wanted = std::move(wanted), items = std::move(items), summaryValue, now]() {
            Contents contents;
            for (const auto &id : wanted) {
                const fs::path journal = store::Paths::journal(id, athleteId);
                std::error_code error;
                // The error_code overload reports trouble as false instead of throwing; a ride
                // whose journal is missing or can't be examined is simply left out.
                if (fs::is_regular_file(journal, error))
                    contents.journals.push_back({id, journal});
            }
            contents.log = osLog(now - 86400.0);
            // An encoding failure costs only this file, which then holds an empty but valid JSON
            // array; the status below falls back to an empty object in the same way.
            try {
                contents.outbox = outboxJson(items);
            } catch (const std::exception &) {
                contents.outbox = "[]";
            }
            try {
                contents.status = statusJson(summaryValue);
            } catch (const std::exception &) {
                contents.status = "{}";
            }
            return contents;
        });
    co_return co_await std::move(gathering);
}

std::string LogExport::journalName(const core::Uuid &rideId) { return "journal-" + rideId.toString() + ".json"; }

// The three text files go first, so a journal that fails to copy still leaves them in the folder.
// The first exception ends the loop, and later journals are not copied.
void LogExport::writeNow(const Contents &contents, const fs::path &folder)
{
    // mkpath also succeeds when the folder already exists, so exporting into an existing folder is
    // allowed and files of the same names are replaced.
    if (!QDir().mkpath(q(folder)))
        throw std::runtime_error("no se pudo crear la carpeta " + folder.string());
    writeFile(folder / "taldo-trainer.log", contents.log);
    writeFile(folder / "outbox.json", contents.outbox);
    writeFile(folder / "sync-status.json", contents.status);
    // Copied as new files in the athlete's folder: they take its usual mode,
    // not the journals' own, which only the user may read.
    for (const auto &journal : contents.journals) {
        const fs::path target = folder / journalName(journal.rideId);
        try {
            copyOver(journal.url, target);
        } catch (const std::exception &e) {
            // Puts the target's name in front, as writeFile does, so that the message tells which
            // journal failed.
            throw std::runtime_error(target.filename().string() + ": " + e.what());
        }
    }
}

// Both arguments are moved into the closure, which keeps them alive for as long as the file thread
// works on them.
QCoro::Task<void> LogExport::write(Contents contents, fs::path folder)
{
    auto files = std::make_shared<sync::FileThread>();
    auto writing = sync::FileThread::run(files, [contents = std::move(contents), folder = std::move(folder)] {
        writeNow(contents, folder);
    });
    co_await std::move(writing);
}

} // namespace taldo::app
