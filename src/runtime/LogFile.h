#pragma once

// The application's own log file: one JSON object per line, with the keys
// "category", "level", "message" and "time" (ISO 8601 in UTC with
// milliseconds), e.g.
//   {"category":"devices","level":"info","message":"connected","time":"2024-03-05T10:00:00.250Z"}
// The file is bounded: when a line would take it past its limit, it becomes
// the ".1" file (replacing the previous one) and a new file is started, so at
// most twice the limit is kept. Reading returns both files' entries in order.
//
// Thread-safe: append() may be called from any thread.

#include "core/support/Instant.h"

#include <QFile>
#include <QString>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::runtime {

struct LogEntry {
    core::Instant time;
    // "debug", "info", "warning", "critical" or "fatal".
    std::string level;
    std::string category;
    std::string message;

    friend bool operator==(const LogEntry &, const LogEntry &) = default;
};

class LogFile {
public:
    static constexpr qint64 kDefaultLimit = 4 * 1024 * 1024;

    // "taldo-trainer-log.jsonl" in the application's data folder.
    static QString defaultPath();

    explicit LogFile(QString path, qint64 limitBytes = kDefaultLimit);
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Appends one line; a failure to write is ignored (logging never fails the caller).
    void append(const LogEntry &entry);

    // The entries whose time is at or after `since`, oldest first. Lines that
    // do not parse are skipped.
    std::vector<LogEntry> read(core::Instant since) const;

    const QString &path() const { return filePath; }

    static std::string encodeLine(const LogEntry &entry);
    static std::optional<LogEntry> decodeLine(std::string_view line);

private:
    void open();
    void rotate();

    const QString filePath;
    const qint64 limit;
    mutable std::mutex mutex;
    QFile file;
};

} // namespace taldo::runtime
