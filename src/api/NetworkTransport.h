#pragma once

#include "api/HTTPTransport.h"
#include "runtime/Clock.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <cstdint>

namespace taldo::api {

// The production transport, over Qt's network access manager.
// Home: the thread of the manager (the main thread). send() may be called
// from any thread: it runs the request there and resumes the caller on its own.
//
// - A request that sees no progress for `timeout` (30 s: no connection, no
//   header, no byte sent or received) is aborted with runtime::TimeoutError,
//   and so is one still running at its deadline, however steadily bytes
//   arrive: `jsonDeadline`, `uploadDeadline` or `downloadDeadline` after it
//   was sent, by its kind. Time comes from the given clock, so tests step it.
// - A body larger than `maxBodyBytes` (64 MiB) is refused with a
//   TransportError before it is read whole.
// - Only http and https URLs are sent; an answer that is not HTTP, and a
//   body cut short by the connection, are TransportErrors.
// - A stop request aborts the request with runtime::CancelledError.
// - Redirects are followed only when the request allows it, then never to a
//   less safe scheme, and never to another origin when the request carries a
//   credential (a TransportError). Error texts never hold the URL's query or
//   user-info.
// Every HTTP status is an answer, returned with its body and headers.
class NetworkTransport final : public HTTPTransport {
public:
    static constexpr runtime::Duration jsonDeadline = std::chrono::seconds(60);
    static constexpr runtime::Duration uploadDeadline = std::chrono::minutes(10);
    static constexpr runtime::Duration downloadDeadline = std::chrono::minutes(10);

    struct Options {
        runtime::Duration timeout = std::chrono::seconds(30);
        std::int64_t maxBodyBytes = std::int64_t(64) * 1024 * 1024;
    };

    // The longest a request of that kind may last in all.
    static runtime::Duration deadline(RequestKind kind);

    NetworkTransport(QNetworkAccessManager &manager, runtime::Clock &clock);
    NetworkTransport(QNetworkAccessManager &manager, runtime::Clock &clock, Options options);

    QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token stop = {}) override;

private:
    QCoro::Task<HTTPResult> sendHere(HTTPRequest request, std::stop_token stop);

    QNetworkAccessManager &m_manager;
    runtime::Clock &m_clock;
    Options m_options;
};

} // namespace taldo::api
