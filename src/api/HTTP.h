#pragma once

#include "api/HTTPTransport.h"
#include "core/support/Record.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// The request helpers both API clients share.
class HTTP {
public:
    HTTP() = delete;

    // The JSON writer of every request body: compact, keys sorted, field
    // names as they are, absent optional fields left out.
    class JSONEncoder {
    public:
        template <class T>
        std::vector<std::uint8_t> encode(const T &value) const
        {
            const std::string text = core::json::encodeText(value);
            return {text.begin(), text.end()};
        }
    };
    static const JSONEncoder &encoder();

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
