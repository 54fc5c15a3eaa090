#include "api/HTTP.h"

#include "api/Problem.h"
#include "core/support/Text.h"

#include <cmath>
#include <exception>

namespace taldo::api {

void HTTPRequest::setHeader(std::string name, std::string value)
{
    for (auto &[n, v] : headers) {
        if (QByteArray::fromStdString(n).compare(QByteArray::fromStdString(name), Qt::CaseInsensitive) == 0) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HTTPResponse::header(std::string_view name) const
{
    const QByteArray wanted(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto &[n, v] : headers)
        if (QByteArray::fromStdString(n).compare(wanted, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

const HTTP::JSONEncoder &HTTP::encoder()
{
    static const JSONEncoder shared;
    return shared;
}

void HTTP::Multipart::field(std::string_view name, std::string_view value)
{
    std::string part;
    part.reserve(boundary.size() + name.size() + value.size() + 64);
    part += "--";
    part += boundary;
    part += "\r\nContent-Disposition: form-data; name=\"";
    part += name;
    part += "\"\r\n\r\n";
    part += value;
    part += "\r\n";
    body.insert(body.end(), part.begin(), part.end());
}

QCoro::Task<HTTPResult> HTTP::send(HTTPTransport &transport, HTTPRequest request, std::stop_token stop)
{
    std::string failure;
    try {
        // Built before it is awaited: g++ 12 mishandles temporaries inside co_await.
        auto sending = transport.send(std::move(request), std::move(stop));
        co_return co_await std::move(sending);
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "Error desconocido de la red";
    }
    throw Problem(0, "Network error", std::move(failure));
}

std::string HTTP::number(double value)
{
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return std::to_string(static_cast<std::int64_t>(value));
    return core::text::shortest(value);
}

} // namespace taldo::api
