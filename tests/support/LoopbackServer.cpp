/*
 * Serves scripted HTTP replies on the local machine over real sockets, one request per connection.
 * Incoming bytes gather in a buffer per socket until the request is whole; it is then recorded,
 * matched to a route by method and path, and its reply is written, delayed, held or turned into a
 * reset. Everything runs on the event loop, so a test has to pump that loop for the server to make
 * progress.
 */
#include "LoopbackServer.h"

#include "HangGuard.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace taldo::test {

Reply Reply::json(int status, QByteArray body)
{
    return text(status, std::move(body), "application/json");
}

Reply Reply::text(int status, QByteArray body, QByteArray contentType)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

Reply Reply::bytes(int status, QByteArray body, QByteArray contentType)
{
    return text(status, std::move(body), std::move(contentType));
}

Reply Reply::held()
{
    Reply r;
    r.hold = true;
    return r;
}

Reply Reply::resetting(Reset when)
{
    Reply r;
    r.reset = when;
    return r;
}

Reply Reply::verbatim(QByteArray bytes)
{
    Reply r;
    r.raw = std::move(bytes);
    return r;
}

// Appends and does not replace: giving Content-Type to a reply made by `json` or `text` sends that
// header twice.
Reply &Reply::header(QByteArray name, QByteArray value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply &Reply::after(runtime::Duration d)
{
    delay = d;
    return *this;
}

// The target up to the question mark: `/rides?page=2` has the path `/rides` and the query
// `page=2`. Routes and counts go by this part alone.
QByteArray LoopbackServer::Request::path() const
{
    const auto q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray LoopbackServer::Request::query() const
{
    const auto q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

// Compares names without regard to case, as HTTP does, and returns the first match when a header
// is repeated.
std::optional<QByteArray> LoopbackServer::Request::header(std::string_view name) const
{
    const QByteArray wanted = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toLower();
    for (const auto &[n, v] : headers)
        if (n.toLower() == wanted)
            return v;
    return std::nullopt;
}

QByteArray LoopbackServer::Request::headerNames() const
{
    QByteArrayList names;
    for (const auto &[n, v] : headers)
        names.append(n.toLower());
    return names.join(',');
}

LoopbackServer::LoopbackServer(runtime::Clock *clock) : m_clock(clock)
{
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the loopback server cannot listen: " << m_server.errorString().toStdString();
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

LoopbackServer::~LoopbackServer()
{
    *m_alive = false;
}

QString LoopbackServer::url(std::string_view pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) +
           QString::fromUtf8(pathAndQuery.data(), static_cast<qsizetype>(pathAndQuery.size()));
}

void LoopbackServer::route(QByteArray method, QByteArray path, Reply reply)
{
    route(std::move(method), std::move(path), std::vector<Reply>{std::move(reply)});
}

void LoopbackServer::route(QByteArray method, QByteArray path, std::vector<Reply> script)
{
    // Setting a route again replaces the old one and restarts its call count, so the new script
    // begins at its first reply.
    m_routes[{std::move(method), std::move(path)}] = Route{std::move(script), {}, 0};
}

void LoopbackServer::route(QByteArray method, QByteArray path, Handler handler)
{
    m_routes[{std::move(method), std::move(path)}] = Route{{}, std::move(handler), 0};
}

std::size_t LoopbackServer::count(const QByteArray &method, const QByteArray &path) const
{
    std::size_t n = 0;
    for (const auto &r : m_requests)
        n += r.method == method && r.path() == path;
    return n;
}

void LoopbackServer::waitForRequests(std::size_t n)
{
    pumpUntil([&] { return m_requests.size() >= n; });
}

bool LoopbackServer::hasHandler(const Request &request) const
{
    const auto it = m_routes.find({request.method, request.path()});
    return it != m_routes.end() && it->second.handler;
}

// Advances the route's call count, so it must run once per request; `onReadable` sees to that with
// a property on the socket. An unknown route gets a 404 and an empty script a 500.
Reply LoopbackServer::replyFor(const Request &request)
{
    const auto it = m_routes.find({request.method, request.path()});
    if (it == m_routes.end())
        return Reply::json(404, R"({"title":"Not Found"})");
    Route &route = it->second;
    const std::size_t call = route.calls++;
    if (route.handler)
        return route.handler(request);
    if (route.script.empty())
        return Reply::json(500, {});
    // The last reply repeats once the script runs out: with two replies, calls 0, 1 and 2 get the
    // first, the second and the second again.
    return route.script[std::min(call, route.script.size() - 1)];
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Drops what is kept under the socket's address before the socket goes. Deletion is
        // deferred because this runs inside the socket's own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.erase(socket);
            m_pending.erase(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each piece of data that arrives and parses the head afresh each time, so a request may
// come split at any byte. Until the blank line that ends the head is there, it only gathers.
void LoopbackServer::onReadable(QTcpSocket *socket)
{
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        found = m_buffers.emplace(socket, QByteArray()).first;
    QByteArray &buffer = found->second;
    buffer += socket->readAll();
    const auto end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which `trimmed` removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.emplace_back(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the body counts as empty. With the head ending at byte 60 and a length of
    // 5, the request is complete at 60 + 4 + 5 = 69 bytes.
    const qsizetype length = request.header("content-length").value_or("0").toLongLong();
    const bool complete = buffer.size() - (end + 4) >= length;

    // A scripted reply is chosen once, when the head is first complete; a
    // handler is asked once the body has arrived too, so that it sees it.
    if (!socket->property("taldo.chosen").isValid() && !hasHandler(request)) {
        const Reply reply = replyFor(request);
        socket->setProperty("taldo.chosen", true);
        // The request is recorded without its body, since the connection is cut while the client
        // may still be sending.
        if (reply.reset == Reply::Reset::beforeReading) {
            m_buffers.erase(socket);
            m_requests.push_back(request);
            resetConnection(socket);
            return;
        }
        // Kept until the body is complete, which may take several more calls.
        m_pending[socket] = reply;
    }
    if (!complete)
        return;
    request.body = buffer.mid(end + 4, length);
    m_buffers.erase(socket);
    m_requests.push_back(request);
    if (!socket->property("taldo.chosen").isValid()) {
        socket->setProperty("taldo.chosen", true);
        m_pending[socket] = replyFor(request);
    }
    const Reply reply = m_pending[socket];
    m_pending.erase(socket);
    deliver(socket, reply);
}

// Also used by `answerHeld`, so a held request can be answered with a delay or a reset, or be held
// again at the back of the queue.
void LoopbackServer::deliver(QTcpSocket *socket, const Reply &reply)
{
    if (reply.reset == Reply::Reset::afterReading) {
        resetConnection(socket);
        return;
    }
    if (reply.hold) {
        m_held.emplace_back(socket);
        return;
    }
    if (reply.delay <= runtime::Duration::zero()) {
        write(socket, reply);
        return;
    }
    if (!m_clock)
        throw std::logic_error("a delayed reply needs the server's clock");
    // The client or the server may be gone when the sleep ends. The QPointer turns null with the
    // socket, and the shared flag turns false in the server's destructor, so a late reply is
    // dropped.
    runtime::detach(
        [clock = m_clock, target = QPointer<QTcpSocket>(socket), reply, alive = m_alive]() -> QCoro::Task<void> {
            co_await clock->sleep(reply.delay);
            if (*alive && target)
                write(target, reply);
        },
        "loopback reply");
}

void LoopbackServer::write(QTcpSocket *socket, const Reply &reply)
{
    // Sent as given, with no status line or length added, so a test can send a malformed or
    // cut-off response.
    if (reply.raw) {
        socket->write(*reply.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Status") + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    socket->write(out);
    // Closes only after the bytes still queued have been written.
    socket->disconnectFromHost();
}

void LoopbackServer::resetConnection(QTcpSocket *socket)
{
    // A zero linger time makes the close a reset (RST), not an orderly end.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // Closes at once and drops unsent data; the linger option has to be set before this, while the
    // descriptor is still open.
    socket->abort();
}

// Answers the request held longest and takes it off the queue, even if its client has already
// gone.
void LoopbackServer::answerHeld(const Reply &reply)
{
    if (m_held.empty()) {
        ADD_FAILURE() << "no held request to answer";
        return;
    }
    QPointer<QTcpSocket> socket = m_held.front();
    m_held.pop_front();
    if (socket)
        deliver(socket, reply);
}

// Sends raw bytes to the oldest held request and leaves it held, so a test can give a response in
// parts and then end it with `closeHeld`.
void LoopbackServer::writeToHeld(const QByteArray &bytes)
{
    if (!m_held.empty() && m_held.front())
        m_held.front()->write(bytes);
}

void LoopbackServer::closeHeld()
{
    if (m_held.empty())
        return;
    if (QPointer<QTcpSocket> socket = m_held.front())
        socket->disconnectFromHost();
    m_held.pop_front();
}

// Lets the server and the tasks run until `done` holds. It is asked repeatedly, and again after
// the loop, so it must be harmless to call more than once. On a timeout the assertion fails the
// test but returns only from this function, and the caller carries on.
void pumpUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer safety(hangGuard);
    while (!done() && !safety.hasExpired()) {
        runtime::runPending();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    runtime::runPending();
    ASSERT_TRUE(done()) << "the expected event did not come";
}

} // namespace taldo::test
