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
    // Requests that carry a credential (a bearer token, the auth service's
    // key, a refresh token or a code) never follow a redirect: the 3xx is
    // the answer. Those without one may follow to the same or a safer scheme.
    bool followRedirects = false;
    RequestKind kind = RequestKind::json;

    void setHeader(std::string name, std::string value);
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
