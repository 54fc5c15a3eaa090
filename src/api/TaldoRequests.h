#pragma once

#include "api/Config.h"
#include "api/HTTP.h"
#include "api/HTTPTransport.h"
#include "api/Problem.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// The request pipeline behind every TaldoClient endpoint: URL under the REST
// base, headers, bearer token, transport, status, decoding. Immutable and
// shared by all copies of a client; each call's coroutine holds it, so a
// call outlives the client copy that started it.
class TaldoRequests {
public:
    using TokenProvider = std::function<QCoro::Task<std::string>(std::stop_token)>;
    using Self = std::shared_ptr<const TaldoRequests>;

    // A path under the REST base: fixed text, optionally an identifier (always
    // one segment) and more fixed text. `text` is the path as written, for errors.
    struct Path {
        std::string text;
        std::string encoded;
        bool valid = true;
    };
    static Path path(std::string_view fixed);
    static Path path(std::string_view head, std::string_view id, std::string_view tail = {});

    TaldoRequests(Config config, std::shared_ptr<HTTPTransport> transport, TokenProvider token);

    const Config &config() const { return m_config; }
    HTTPTransport &transport() const { return *m_transport; }

    // The request to `path` with its "Accept" header; Problem 400 "Invalid
    // request" (detail: the path) when no URL forms.
    HTTPRequest request(const Path &path, std::string method, std::string accept,
                        const std::vector<HTTP::QueryItem> &query = {}) const;

    // The provider's token. Its Problem passes unchanged; any other failure
    // is Problem{401, "Not signed in", <its text>}.
    static QCoro::Task<std::string> bearer(Self self, std::stop_token stop);
    // Adds "Authorization: Bearer <token>" and sends.
    static QCoro::Task<HTTPResult> sendAuthorised(Self self, HTTPRequest request, std::stop_token stop);
    // The answer when its status is 2xx, else the Problem it carries.
    static const HTTPResult &success(const HTTPResult &answer);

    template <class T>
    static QCoro::Task<T> get(Self self, Path path, std::vector<HTTP::QueryItem> query, std::stop_token stop)
    {
        HTTPRequest req = self->request(path, "GET", "application/json", query);
        auto sending = sendAuthorised(self, std::move(req), std::move(stop));
        const HTTPResult answer = co_await std::move(sending);
        co_return HTTP::decode<T>(success(answer).body, answer.response.statusCode);
    }

    // The body is encoded first: a body that cannot be is refused before
    // anything else happens.
    template <class T, class Body>
    static QCoro::Task<T> json(Self self, std::string method, Path path, Body body, std::stop_token stop)
    {
        auto bytes = HTTP::encode(body);
        HTTPRequest req = self->request(path, std::move(method), "application/json");
        req.setHeader("Content-Type", "application/json");
        req.body = std::move(bytes);
        auto sending = sendAuthorised(self, std::move(req), std::move(stop));
        const HTTPResult answer = co_await std::move(sending);
        co_return HTTP::decode<T>(success(answer).body, answer.response.statusCode);
    }

private:
    Config m_config;
    std::shared_ptr<HTTPTransport> m_transport;
    TokenProvider m_token;
};

} // namespace taldo::api
