#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace taldo::api::test {

// A small HTTP/1.1 server on 127.0.0.1 for the transport's tests. Each
// connection carries one request; `respond` gives the raw bytes written back
// (status line, headers, body), after which the connection is closed. An
// empty answer holds the connection open without a word.
class LoopbackServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    std::function<QByteArray(const Request &)> respond;
    std::vector<Request> requests;

    LoopbackServer();
    quint16 port() const { return m_server.serverPort(); }
    QByteArray url(const char *path) const;

    // Writes more bytes on the held connection of the last request.
    void writeToHeld(const QByteArray &bytes);
    void closeHeld();

    // A complete answer with a Content-Length header.
    static QByteArray answer(int status, const QByteArray &reason, const QByteArray &body,
                             const QByteArray &extraHeaders = {});

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    QTcpSocket *m_held = nullptr;
};

} // namespace taldo::api::test
