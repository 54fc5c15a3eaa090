#pragma once

#include "api/HTTPTransport.h"
#include "api/Problem.h"
#include "core/support/Record.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// The request helpers both API clients share.
class HTTP {
public:
    HTTP() = delete;

    // The JSON writer of every request body and of the outbox's payloads:
    // compact, keys sorted, field names as they are, absent optional fields
    // left out, every "/" written "\/". Throws core::json::EncodeError for a
    // value it cannot write (a number that is not finite).
    class JSONEncoder {
    public:
        template <class T>
        std::vector<std::uint8_t> encode(const T &value) const
        {
            return escapedSlashes(core::json::encodeText(value));
        }

    private:
        static std::vector<std::uint8_t> escapedSlashes(std::string_view text);
    };
    static const JSONEncoder &encoder();

    // A request body written by encoder(); a value it cannot write (a number
    // that is not finite) is Problem{400, "Invalid request", <why>}.
    template <class T>
    static std::vector<std::uint8_t> encode(const T &value)
    {
        try {
            return encoder().encode(value);
        } catch (const std::exception &e) {
            throw Problem(400, "Invalid request", std::string(e.what()));
        }
    }

    // A successful answer's body read as T; a body that is not one (an empty
    // one included) is Problem{status, "Invalid response", <key path: why>}.
    // The detail is logged and shown: it names the place and the reason,
    // never a character of the body (a cut token answer would leak).
    template <class T>
    static T decode(std::span<const std::uint8_t> body, std::int64_t status)
    {
        try {
            return core::json::decodeText<T>(
                std::string_view(reinterpret_cast<const char *>(body.data()), body.size()));
        } catch (const std::exception &e) {
            throw invalidResponse(status, e);
        }
    }
    static Problem invalidResponse(std::int64_t status, const std::exception &failure);

    struct QueryItem {
        std::string name;
        std::string value;
    };

    // `base` with `encodedPath` (percent-encoded segments joined by "/")
    // after its own path and exactly one "/", and `query` in the given order
    // as its whole query (none at all when empty). nullopt when that is no
    // valid URL.
    static std::optional<QUrl> url(const QUrl &base, std::string_view encodedPath,
                                   const std::vector<QueryItem> &query = {});

    // Percent-encodes everything but letters, digits and "-._~", so that the
    // text stays one path segment or one query name or value.
    static std::string encodeComponent(std::string_view text);

    // A multipart/form-data body under construction. Only text fields: the
    // ride upload writes its file part and the closing delimiter itself.
    struct Multipart {
        std::string boundary; // without the two leading hyphens
        std::vector<std::uint8_t> body;

        // Appends one form field; name and value are written unescaped.
        void field(std::string_view name, std::string_view value);
    };

    // Sends through `transport` and returns its answer unchanged, whatever
    // the status. Every transport failure, cancellation included, becomes
    // Problem{0, "Network error", <the error's text>}.
    static QCoro::Task<HTTPResult> send(HTTPTransport &transport, HTTPRequest request, std::stop_token stop = {});

    // The query-string text of a number: whole values below 1e15 in
    // magnitude as plain digits ("250", "-3", "0"), anything else in the
    // shortest form that reads back as the same double ("250.5").
    static std::string number(double value);
};

} // namespace taldo::api
