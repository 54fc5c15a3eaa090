/*
 * Serves canned HTTP answers on the loopback interface through Qt's event loop. A new connection
 * is hooked to onReadable, which gathers bytes per socket until the head and the declared body are
 * complete, records the request and asks `respond` for the answer. An empty answer parks the
 * socket in `m_held` for writeToHeld and closeHeld. The owner's thread must run an event loop for
 * any of this to happen.
 */
#include "LoopbackServer.h"

#include <QHostAddress>

namespace taldo::api::test {

LoopbackServer::LoopbackServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

QByteArray LoopbackServer::url(const char *path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

QByteArray LoopbackServer::answer(int status, const QByteArray &reason, const QByteArray &body,
                                  const QByteArray &extraHeaders)
{
    // `extraHeaders` sits right before the blank line, so each header in it must end with its own
    // CRLF.
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LoopbackServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained until it gives
    // null.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void LoopbackServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const auto end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
    // With a declared length of 5 and 3 body bytes here, it returns and keeps the buffer; the next
    // readyRead parses the head afresh.
    if (buffer.size() - (end + 4) < length)
        return;
    request.body = buffer.mid(end + 4, length);
    m_buffers.erase(socket);
    requests.push_back(request);
    const QByteArray out = respond ? respond(request) : QByteArray();
    if (out.isEmpty()) {
        // A later held request replaces this one, so only the latest can be written to or closed.
        m_held = socket;
        return;
    }
    socket->write(out);
    socket->disconnectFromHost();
}

void LoopbackServer::writeToHeld(const QByteArray &bytes)
{
    if (m_held)
        m_held->write(bytes);
}

void LoopbackServer::closeHeld()
{
    if (m_held)
        m_held->disconnectFromHost();
    m_held = nullptr;
}

} // namespace taldo::api::test
