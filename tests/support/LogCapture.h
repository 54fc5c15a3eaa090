#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace taldo::test {

// Records every Qt log message while it lives (all categories and levels,
// debug included) and passes nothing on. One at a time.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        std::string category;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<Entry> entries() const;
    // Every message of `category`, in order.
    std::vector<std::string> messages(const std::string &category) const;
    // True when any message holds `text`.
    bool contains(const std::string &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    QtMessageHandler m_previous = nullptr;
};

} // namespace taldo::test
