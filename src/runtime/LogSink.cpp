#include "runtime/LogSink.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace taldo::runtime {

namespace {

struct SinkState {
    std::mutex mutex;
    std::shared_ptr<LogFile> file;
    core::Instant launch;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

// Never destroyed: a wait resumed while the process exits may still log after
// static destruction has begun.
SinkState &sink()
{
    static SinkState &state = *new SinkState;
    return state;
}

// A message logged while the handler runs (by QFile, say) must not re-enter it.
thread_local bool inHandler = false;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

core::Instant wallNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return core::Instant::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogEntry entry{wallNow(), levelName(type), context.category ? context.category : "default",
                   LogSink::maskSecrets(text.toStdString())};
    const auto ms = static_cast<qint64>(std::floor(entry.time.unixSeconds() * 1000.0));
    const QByteArray stamp = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
    std::fprintf(stderr, "%s %s %s: %s\n", stamp.constData(), entry.level.c_str(), entry.category.c_str(),
                 entry.message.c_str());
    if (inHandler)
        return;
    std::shared_ptr<LogFile> file;
    {
        std::lock_guard lock(sink().mutex);
        file = sink().file;
    }
    if (file) {
        inHandler = true;
        file->append(entry);
        inHandler = false;
    }
}

} // namespace

void LogSink::install(std::shared_ptr<LogFile> file)
{
    std::lock_guard lock(sink().mutex);
    sink().file = std::move(file);
    // Whole milliseconds, as the file stores times.
    sink().launch = core::Instant::fromUnixSeconds(std::floor(wallNow().unixSeconds() * 1000.0) / 1000.0);
    if (!sink().installed) {
        sink().previous = qInstallMessageHandler(&handle);
        sink().installed = true;
    }
}

void LogSink::uninstall()
{
    std::lock_guard lock(sink().mutex);
    if (sink().installed) {
        qInstallMessageHandler(sink().previous);
        sink().installed = false;
    }
    sink().file.reset();
}

std::vector<LogEntry> LogSink::recentEntries(core::Instant now, double windowSeconds)
{
    std::shared_ptr<LogFile> file;
    core::Instant since;
    {
        std::lock_guard lock(sink().mutex);
        file = sink().file;
        since = std::max(sink().launch, now - windowSeconds);
    }
    if (!file)
        return {};
    return file->read(since);
}

std::string LogSink::maskSecrets(std::string message)
{
    // Never destroyed, like the sink: masking may run for a line logged at exit.
    static const auto &patterns = *new std::array<QRegularExpression, 3>{
        // A JSON web token: three base64url parts, the first an encoded "{".
        QRegularExpression(QStringLiteral(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)")),
        QRegularExpression(QStringLiteral(R"((?i)(bearer\s+)[^\s"',;]+)")),
        // "access_token":"…", refresh_token=…, "password": "…", apikey: …
        // A quoted value is hidden up to its closing quote: it may hold
        // spaces and commas. A string logged through QDebug arrives with its
        // quotes escaped (\"access_token\":\"…\").
        QRegularExpression(QStringLiteral(
            R"((?i)(\\?["']?[a-z_]*(?:token|password|secret|apikey|api_key|anon_key)\\?["']?\s*[:=]\s*\\?["']?))"
            R"((?:(?<=\\")(?:[^"\\]|\\[^"])*|(?<=")(?:[^"\\]|\\.)*|(?<=')[^']*|[^"'&\s,}]+))")),
    };
    QString text = QString::fromStdString(message);
    const QString hidden = QStringLiteral("<oculto>");
    text.replace(patterns[0], hidden);
    text.replace(patterns[1], QStringLiteral("\\1") + hidden);
    text.replace(patterns[2], QStringLiteral("\\1") + hidden);
    return text.toStdString();
}

} // namespace taldo::runtime
