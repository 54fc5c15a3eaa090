/*
 * Keeps log entries as lines of compact JSON in a size-limited file with one rotated predecessor.
 * The constructor makes the folder and any existing files private, then opens for appending.
 * append() encodes the entry, then under the mutex rotates if needed, writes and flushes. read()
 * opens both files afresh by path and passes each line through decodeLine(). Rotation runs under
 * the same mutex, so a reader of this object does not meet a half-done rename.
 */
#include "runtime/LogFile.h"

#include "runtime/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>

namespace taldo::runtime {

namespace {

// An instant of 1.2509 s becomes 1250 ms and is written as 1970-01-01T00:00:01.250Z, so an entry
// read back can be slightly earlier than the one appended.
QString isoTime(core::Instant time)
{
    // Floored, like the launch stamp entries are compared with.
    const auto ms = static_cast<qint64>(std::floor(time.unixSeconds() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString rotatedPath(const QString &path) { return path + QStringLiteral(".1"); }

void readFile(const QString &path, core::Instant since, std::vector<LogEntry> &out)
{
    QFile f(path);
    // Before the first rotation there is no ".1" file; a file that cannot be opened simply adds no
    // entries.
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // Each line is judged by itself, so one cut short by a crash costs that entry and not the
        // rest.
        if (auto entry = LogFile::decodeLine(std::string_view(line.constData(), line.size()));
            entry && entry->time >= since)
            out.push_back(std::move(*entry));
    }
}

} // namespace

QString LogFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/taldo-trainer-log.jsonl");
}

LogFile::LogFile(QString path, qint64 limitBytes) : filePath(std::move(path)), limit(limitBytes), file(filePath)
{
    // The log names rides and devices: its folder and files are the user's
    // only, also when an earlier version left them open.
    const std::filesystem::path folder = QFileInfo(filePath).absolutePath().toStdString();
    try {
        PrivateFiles::createFolders(folder);
    } catch (const std::filesystem::filesystem_error &) {
        return; // no log file; logging never fails the caller
    }
    // Neither file needs to exist yet: restrict() leaves a missing one alone.
    for (const QString &each : {filePath, rotatedPath(filePath)})
        PrivateFiles::restrict(each.toStdString());
    // restrict() picks the mode by kind, so the folder gets 0700 here. createFolders() does not
    // change a folder that was there already.
    PrivateFiles::restrict(folder);
    open();
}

void LogFile::open()
{
    // The permissions apply only when this call creates the file. If opening fails, the file stays
    // closed and append() drops its lines.
    file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::string LogFile::encodeLine(const LogEntry &entry)
{
    QJsonObject object{
        {QStringLiteral("time"), isoTime(entry.time)},
        {QStringLiteral("level"), QString::fromStdString(entry.level)},
        {QStringLiteral("category"), QString::fromStdString(entry.category)},
        {QStringLiteral("message"), QString::fromStdString(entry.message)},
    };
    // Compact output has no line breaks, and JSON escapes those inside a message, so an entry
    // always fills exactly one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<LogEntry> LogFile::decodeLine(std::string_view line)
{
    QJsonParseError error{};
    const auto document =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())).trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (const char *key : {"time", "level", "category", "message"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    const auto time = QDateTime::fromString(object.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return LogEntry{
        core::Instant::fromUnixSeconds(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0),
        object.value(QLatin1String("level")).toString().toStdString(),
        object.value(QLatin1String("category")).toString().toStdString(),
        object.value(QLatin1String("message")).toString().toStdString(),
    };
}

void LogFile::append(const LogEntry &entry)
{
    std::string line = encodeLine(entry);
    line.push_back('\n');
    std::lock_guard lock(mutex);
    // The size counts the newline: with a limit of 100 and 90 bytes stored, a 10-byte line still
    // fits and an 11-byte one rotates. An empty file is not rotated, so a line longer than the
    // limit is still written.
    if (file.isOpen() && file.size() > 0 && file.size() + static_cast<qint64>(line.size()) > limit)
        rotate();
    // Also covers a file that rotate() could not reopen.
    if (!file.isOpen())
        return;
    file.write(line.data(), static_cast<qint64>(line.size()));
    // read() uses its own file handle and would miss lines still in this one's buffer.
    file.flush();
}

// The caller holds the mutex.
void LogFile::rotate()
{
    file.close();
    // QFile::rename does not overwrite, so the previous ".1" file has to go first.
    QFile::remove(rotatedPath(filePath));
    QFile::rename(filePath, rotatedPath(filePath));
    open();
}

std::vector<LogEntry> LogFile::read(core::Instant since) const
{
    std::lock_guard lock(mutex);
    std::vector<LogEntry> entries;
    readFile(rotatedPath(filePath), since, entries);
    readFile(filePath, since, entries);
    return entries;
}

} // namespace taldo::runtime
