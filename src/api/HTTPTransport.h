#pragma once

#include <QUrl>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::api {

// A failure of the transport itself: no complete HTTP answer arrived.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a request carries, which bounds how long it may last in all.
enum class RequestKind {
    json,     // a record, an answer of the auth service, a workout text
    upload,   // a ride's FIT file sent
    download, // a ride's FIT file fetched
};

struct HTTPRequest {
    QUrl url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    // Without it the 3xx is the answer. With it a redirect is followed to
    // the same or a safer scheme, and, whatever the caller asked, never to
    // another origin when the request carries a credential (see
    // carriesCredentials): the transport refuses that one.
    bool followRedirects = false;
    RequestKind kind = RequestKind::json;

    void setHeader(std::string name, std::string value);
    // A bearer token, the auth service's key, a cookie, a user-info in the
    // URL, or a body (which may hold a refresh token or a code, and a 307 or
    // 308 sends it again).
    bool carriesCredentials() const;
};

struct HTTPResponse {
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

struct HTTPResult {
    std::vector<std::uint8_t> body;
    HTTPResponse response;
};

// The one seam through which both API clients reach the network. send()
// answers every HTTP status alike (the caller decides what counts as
// success) and throws whatever error the transport meets. It may be called
// from several tasks at once; a stop request ends the call with an error.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token stop = {}) = 0;
};

} // namespace taldo::api
