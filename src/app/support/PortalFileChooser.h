#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "app/support/FileChooser.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::app {

// Receives the one Response signal of a portal request; nothing when the
// portal left the bus before answering.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    runtime::Completion<std::optional<std::pair<uint, QVariantMap>>> done;

public slots:
    void response(uint code, const QVariantMap &results) { done.complete(std::pair(code, results)); }
    void gone() { done.complete(std::nullopt); }
};

// The file panels of the desktop through its portal
// (org.freedesktop.portal.FileChooser on the session bus), which shows the
// desktop's own dialog; where the portal is missing, fails, or does not take
// the request within `replyLimit`, the fallback's panel. Main thread.
class PortalFileChooser final : public FileChooser {
public:
    // A portal takes a request at once and answers it when its dialog
    // closes; one that has not even taken it by then is not coming.
    static constexpr std::chrono::seconds replyLimit{5};

    // The texts of a portal that could not be asked, for a caller without a
    // fallback.
    static constexpr std::string_view unavailable = "El selector de archivos del escritorio no está disponible.";
    static constexpr std::string_view silent = "El selector de archivos del escritorio no respondió.";

    PortalFileChooser(QDBusConnection bus, std::shared_ptr<runtime::Clock> clock,
                      std::shared_ptr<FileChooser> fallback = nullptr);

    QCoro::Task<Choice> open(OpenPanel panel) override;
    QCoro::Task<Choice> save(SavePanel panel) override;

private:
    QCoro::Task<Choice> ask(const QString &method, const QString &title, QVariantMap options);

    QDBusConnection m_bus;
    std::shared_ptr<runtime::Clock> m_clock;
    std::shared_ptr<FileChooser> m_fallback;
    int m_requests = 0;
};

} // namespace taldo::app
