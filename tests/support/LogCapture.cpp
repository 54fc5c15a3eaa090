/*
 * Installs a Qt message handler that adds each message to the live capture's list. Qt takes a
 * plain function, so the handler finds its object through a file-level pointer, which is set
 * before the handler goes in and cleared after it comes out. A mutex guards the list, as messages
 * may come from different threads.
 */
#include "LogCapture.h"

#include <QLoggingCategory>

namespace taldo::test {
namespace {
LogCapture *active = nullptr;
}

LogCapture::LogCapture()
{
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
}

LogCapture::~LogCapture()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!active)
        return;
    std::lock_guard lock(active->m_mutex);
    // The category can be null, which a std::string must not be built from.
    active->m_entries.push_back({type, context.category ? context.category : "", message.toStdString()});
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> LogCapture::messages(const std::string &category) const
{
    std::vector<std::string> out;
    // Loops over a copy, so messages logged meanwhile do not disturb it.
    for (const auto &e : entries())
        if (e.category == category)
            out.push_back(e.message);
    return out;
}

bool LogCapture::contains(const std::string &text) const
{
    for (const auto &e : entries())
        if (e.message.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace taldo::test
