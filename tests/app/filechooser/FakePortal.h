#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace taldo::app::test {

// The desktop's file-chooser portal as a test needs it, on a bus of its own
// making: it keeps what it was asked and answers each request on the path the
// caller's token names, or holds the request without a word.
class FakePortal : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    // Registers the portal on `bus`; false when the bus refuses.
    bool serve(QDBusConnection bus)
    {
        m_bus = std::move(bus);
        return m_bus.registerVirtualObject(path, this, QDBusConnection::SubPath) && m_bus.registerService(service);
    }

    QString method;
    QString title;
    QVariantMap options;
    // The answer's code (0 chosen, 1 cancelled, 2 ended otherwise, as a
    // desktop's dialog closed with Escape or its close button) and its file.
    uint code = 0;
    QString uri = QStringLiteral("file:///home/ana/salida.fit");
    // Takes requests and never replies to them.
    bool silent = false;
    // Replies to requests with an error.
    bool refuses = false;
    // Takes requests, replies with their handle, and never answers them.
    bool holdsAnswer = false;
    // The request held by a silent portal, and the requests closed.
    std::optional<QDBusMessage> held;
    QStringList closed;

    // Replies to the held request, late.
    void replyLate()
    {
        if (held)
            m_bus.send(held->createReply(QVariant::fromValue(QDBusObjectPath(requestPath(*held)))));
        held.reset();
    }

    // The filters of the last request: each name with its glob patterns.
    std::vector<std::pair<QString, QStringList>> filters() const
    {
        std::vector<std::pair<QString, QStringList>> out;
        if (!options.contains(QStringLiteral("filters")))
            return out;
        const auto arg = options.value(QStringLiteral("filters")).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString name;
            QStringList globs;
            arg.beginStructure();
            arg >> name;
            arg.beginArray();
            while (!arg.atEnd()) {
                uint kind = 0;
                QString glob;
                arg.beginStructure();
                arg >> kind >> glob;
                arg.endStructure();
                globs.append(glob);
            }
            arg.endArray();
            arg.endStructure();
            out.emplace_back(name, globs);
        }
        arg.endArray();
        return out;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Request") &&
            message.member() == QStringLiteral("Close")) {
            closed.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QStringLiteral("org.freedesktop.portal.FileChooser"))
            return false;
        method = message.member();
        title = message.arguments().value(1).toString();
        options = qdbus_cast<QVariantMap>(message.arguments().value(2));
        if (silent) {
            held = message;
            return true;
        }
        if (refuses) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                                     QStringLiteral("no dialog")));
            return true;
        }
        const QString request = requestPath(message);
        if (!holdsAnswer) {
            // The answer goes out before the reply, as a fast portal's may.
            QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            response << code << QVariantMap{{QStringLiteral("uris"), QStringList{uri}}};
            connection.send(response);
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        return true;
    }

private:
    static QString requestPath(const QDBusMessage &call)
    {
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap o = qdbus_cast<QVariantMap>(call.arguments().value(2));
        return path + QStringLiteral("/request/") + sender + QLatin1Char('/') +
               o.value(QStringLiteral("handle_token")).toString();
    }

    QDBusConnection m_bus{QString()};
};

} // namespace taldo::app::test
