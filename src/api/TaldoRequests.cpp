/*
 * Turns an endpoint's path into an authorised HTTP exchange. path() pairs readable text with
 * encoded text, request() forms the URL from the encoded one, and sendAuthorised() awaits bearer()
 * before it hands the request to the transport. success() then separates 2xx answers from the
 * rest. Failures leave as exceptions, so a step that throws stops the ones after it.
 */
#include "api/TaldoRequests.h"

#include <exception>

namespace taldo::api {

TaldoRequests::Path TaldoRequests::path(std::string_view fixed)
{
    // Fixed text is used as its own encoded form, so it must already be fit for a URL.
    return Path{std::string(fixed), std::string(fixed), true};
}

TaldoRequests::Path TaldoRequests::path(std::string_view head, std::string_view id, std::string_view tail)
{
    std::string text = std::string(head) + std::string(id) + std::string(tail);
    // Only the identifier is encoded; head and tail go in as given.
    std::string encoded = std::string(head) + HTTP::encodeComponent(id) + std::string(tail);
    // "." and ".." would climb out of the resource once the URL is resolved.
    const bool valid = !id.empty() && id != "." && id != "..";
    return Path{std::move(text), std::move(encoded), valid};
}

TaldoRequests::TaldoRequests(Config config, std::shared_ptr<HTTPTransport> transport, TokenProvider token)
    : m_config(std::move(config)), m_transport(std::move(transport)), m_token(std::move(token))
{
}

HTTPRequest TaldoRequests::request(const Path &path, std::string method, std::string accept,
                                   const std::vector<HTTP::QueryItem> &query) const
{
    // Stays empty for an invalid path as well as for a URL that cannot form, so both end in the
    // same 400.
    std::optional<QUrl> url;
    if (path.valid)
        url = HTTP::url(m_config.apiBase.qurl(), path.encoded, query);
    if (!url)
        throw Problem(400, "Invalid request", path.text);
    HTTPRequest out;
    out.url = std::move(*url);
    out.method = std::move(method);
    out.setHeader("Accept", std::move(accept));
    return out;
}

QCoro::Task<std::string> TaldoRequests::bearer(Self self, std::stop_token stop)
{
    std::string failure;
    try {
        // Called inside the try because the call itself can throw: an empty std::function throws
        // std::bad_function_call, which becomes a 401.
        auto asking = self->m_token(std::move(stop));
        co_return co_await std::move(asking);
    } catch (const Problem &) {
        // Placed first so that a Problem keeps its own status.
        throw;
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "error desconocido";
    }
    throw Problem(401, "Not signed in", std::move(failure));
}

QCoro::Task<HTTPResult> TaldoRequests::sendAuthorised(Self self, HTTPRequest request, std::stop_token stop)
{
    // The token is copied here because the send below needs it too.
    auto asking = bearer(self, stop);
    const std::string token = co_await std::move(asking);
    request.setHeader("Authorization", "Bearer " + token);
    auto sending = HTTP::send(*self->m_transport, std::move(request), std::move(stop));
    co_return co_await std::move(sending);
}

const HTTPResult &TaldoRequests::success(const HTTPResult &answer)
{
    const int status = answer.response.statusCode;
    // 204 passes; 199, 304 and 404 throw.
    if (status < 200 || status > 299) {
        Problem problem = Problem::fromAPI(status, answer.body);
        problem.retryAfter = answer.response.header("Retry-After");
        throw problem;
    }
    // Returns the caller's own object, which must outlive the reference.
    return answer;
}

} // namespace taldo::api
