#pragma once

#include "runtime/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::test {

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// One scripted answer of the loopback server.
struct Reply {
    enum class Reset {
        none,
        beforeReading, // as soon as the request's head has arrived; its body is left unread
        afterReading,  // once the whole request has been read, instead of an answer
    };

    int status = 200;
    Headers headers; // besides Content-Length and Connection, which are always sent
    QByteArray body;
    // Sent this long after the request was read, on the server's clock.
    runtime::Duration delay{};
    // Kept open without a word until answerHeld(), writeToHeld() or closeHeld().
    bool hold = false;
    Reset reset = Reset::none;
    // Bytes written as they are instead of a composed answer; the connection then closes.
    std::optional<QByteArray> raw;

    static Reply json(int status, QByteArray body);
    static Reply text(int status, QByteArray body, QByteArray contentType = "text/plain");
    static Reply bytes(int status, QByteArray body, QByteArray contentType = "application/octet-stream");
    static Reply held();
    static Reply resetting(Reset when);
    static Reply verbatim(QByteArray bytes);

    Reply &header(QByteArray name, QByteArray value);
    Reply &after(runtime::Duration d);
};

// A small HTTP/1.1 server on 127.0.0.1 for tests of everything that talks to
// the platform or the auth service. Routes are matched by method and raw path
// (without the query, exactly as sent, percent-encoding included); each route
// answers with one reply, a script of replies in turn (the last one repeats),
// or a handler. A handler is called once the whole request has arrived, so it
// sees the body (a reset it asks for therefore comes after reading).
// Unrouted requests get 404. Every request is logged in the
// order it was read: method, raw path and query, headers in order, body.
// One request per connection; every answer closes it.
//
// Home: the test's thread; it runs on that thread's event loop. Delays run
// on the clock given (the test's ManualClock).
class LoopbackServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // raw path and query, as on the request line
        Headers headers;   // in the order sent
        QByteArray body;

        QByteArray path() const;  // target before "?"
        QByteArray query() const; // after "?", empty when none
        // The first header of that name, compared without regard to case.
        std::optional<QByteArray> header(std::string_view name) const;
        QByteArray headerNames() const; // lower-cased, joined by ","
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit LoopbackServer(runtime::Clock *clock = nullptr);
    ~LoopbackServer() override;

    // The port it listens on, kept after close().
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    QString url(std::string_view pathAndQuery = "") const;
    // Stops listening: a connection to the port is refused from now on.
    void close() { m_server.close(); }

    void route(QByteArray method, QByteArray path, Reply reply);
    void route(QByteArray method, QByteArray path, std::vector<Reply> script);
    void route(QByteArray method, QByteArray path, Handler handler);

    const std::vector<Request> &requests() const { return m_requests; }
    std::size_t count(const QByteArray &method, const QByteArray &path) const;
    // Runs the event loop until `n` requests in all have been read.
    void waitForRequests(std::size_t n);

    std::size_t heldCount() const { return m_held.size(); }
    // Answers the oldest held request.
    void answerHeld(const Reply &reply);
    void writeToHeld(const QByteArray &bytes);
    void closeHeld();

private:
    struct Route {
        std::vector<Reply> script;
        Handler handler;
        std::size_t calls = 0;
    };

    void onConnection();
    void onReadable(QTcpSocket *socket);
    bool hasHandler(const Request &request) const;
    Reply replyFor(const Request &request);
    void deliver(QTcpSocket *socket, const Reply &reply);
    static void write(QTcpSocket *socket, const Reply &reply);
    static void resetConnection(QTcpSocket *socket);

    runtime::Clock *m_clock;
    QTcpServer m_server;
    quint16 m_port = 0;
    std::map<std::pair<QByteArray, QByteArray>, Route> m_routes;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::map<QTcpSocket *, Reply> m_pending;
    std::vector<Request> m_requests;
    std::deque<QPointer<QTcpSocket>> m_held;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Runs the event loop until `done` holds. The wait is on events; the hang
// guard only keeps a broken test from hanging the suite (and fails it).
void pumpUntil(const std::function<bool()> &done);

} // namespace taldo::test
