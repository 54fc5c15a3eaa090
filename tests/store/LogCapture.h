/*
 * Lets a test read what code logs through Qt. While a LogCapture lives, its handler replaces the
 * global one, finds the object through a static pointer and keeps the messages of one category;
 * destruction puts the former handler back.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

namespace taldo::store::testing {

// Collects the messages of one logging category while it exists.
class LogCapture {
public:
    explicit LogCapture(const char *category) : m_category(category)
    {
        QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
        // Set before the handler is installed, so the first message already finds its object.
        // There is one slot for the process, so captures must not overlap.
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    static LogCapture *&instance()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (auto *self = instance(); self && context.category && self->m_category == context.category) {
            std::lock_guard lock(self->m_mutex);
            self->m_lines.push_back(message.toStdString());
        }
    }
    std::string m_category;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace taldo::store::testing
