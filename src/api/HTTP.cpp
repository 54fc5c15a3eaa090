/*
 * Builds the parts of a request and turns what comes back into an answer or a Problem. JSON text
 * gets its slashes escaped, form fields are appended to a multipart body, and a URL is joined from
 * a base, an encoded path and a query. A transport that throws ends as a Problem with status 0,
 * while a body that cannot be decoded keeps the status it arrived with.
 */
#include "api/HTTP.h"

#include "api/Problem.h"
#include "core/support/Text.h"

#include <cmath>
#include <exception>

namespace taldo::api {

// Header names match in any letter case, and the first match keeps its place and spelling: setting
// "accept" after "Accept" changes the value and leaves one header named "Accept".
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

bool HTTPRequest::carriesCredentials() const
{
    // A body counts as credentials whatever it holds, so header names matter only for a request
    // without one.
    if (!body.empty() || !url.userInfo().isEmpty())
        return true;
    for (const auto &[name, value] : headers) {
        const QByteArray n = QByteArray::fromStdString(name).toLower();
        if (n == "authorization" || n == "proxy-authorization" || n == "apikey" || n == "cookie")
            return true;
    }
    return false;
}

std::optional<std::string> HTTPResponse::header(std::string_view name) const
{
    const QByteArray wanted(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto &[n, v] : headers)
        if (QByteArray::fromStdString(n).compare(wanted, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

std::vector<std::uint8_t> HTTP::JSONEncoder::escapedSlashes(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        // "/" occurs only inside strings in JSON text, so every one may be escaped.
        if (c == '/')
            out.push_back('\\');
        out.push_back(static_cast<std::uint8_t>(c));
    }
    return out;
}

const HTTP::JSONEncoder &HTTP::encoder()
{
    static const JSONEncoder shared;
    return shared;
}

Problem HTTP::invalidResponse(std::int64_t status, const std::exception &failure)
{
    const auto *decoding = dynamic_cast<const core::json::DecodeError *>(&failure);
    // The text of any other exception is not passed on, since it could quote the body.
    if (!decoding)
        return Problem(status, "Invalid response", "unreadable body");
    // A reason quotes what it found ("unknown value \"…\""): that part goes.
    std::string reason = decoding->reason().substr(0, decoding->reason().find('"'));
    // The cut at the quote leaves a space behind: unknown value "x" at path a.b ends as "a.b:
    // unknown value". A reason without a quote is kept whole.
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    const std::string &path = decoding->path();
    return Problem(status, "Invalid response", path.empty() ? reason : path + ": " + reason);
}

void HTTP::Multipart::field(std::string_view name, std::string_view value)
{
    std::string part;
    // The fixed text of a part takes 49 bytes, so the 64 spare ones hold it without a second
    // allocation.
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
        // The text is copied because the exception is gone once its handler ends. A Problem thrown
        // by the transport is caught here too and comes out with status 0.
        failure = e.what();
    } catch (...) {
        failure = "Error desconocido de la red";
    }
    throw Problem(0, "Network error", std::move(failure));
}

std::optional<QUrl> HTTP::url(const QUrl &base, std::string_view encodedPath, const std::vector<QueryItem> &query)
{
    QString path = base.path(QUrl::FullyEncoded);
    // With every trailing slash gone, "/v1//" and "rides/7" give "/v1/rides/7", and a bare "/"
    // gives "/rides/7".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QLatin1Char('/') + QString::fromUtf8(encodedPath.data(), static_cast<qsizetype>(encodedPath.size()));
    QUrl out = base;
    out.setFragment({});
    // Tolerant mode keeps an encoded "/" ("%2F") inside a segment as it is.
    out.setPath(path, QUrl::TolerantMode);
    if (query.empty()) {
        // A null string removes the query that out copied from base; an empty one that is not null
        // would leave a bare "?".
        out.setQuery(QString());
    } else {
        std::string text;
        for (const auto &[name, value] : query) {
            if (!text.empty())
                text += '&';
            text += encodeComponent(name) + '=' + encodeComponent(value);
        }
        out.setQuery(QString::fromStdString(text), QUrl::TolerantMode);
    }
    if (!out.isValid())
        return std::nullopt;
    return out;
}

std::string HTTP::encodeComponent(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding().toStdString();
}

std::string HTTP::number(double value)
{
    // The range is tested before the cast, so the value always fits the integer. Negative zero
    // passes as whole and is written "0".
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return std::to_string(static_cast<std::int64_t>(value));
    return core::text::shortest(value);
}

} // namespace taldo::api
