/*
 * Talks to the hosted auth service: asks for a login code by email, exchanges a code or a refresh
 * token for Tokens, and logs out. The code request and both exchanges encode a small record as
 * JSON and go through post(), which turns any status outside 200 to 299 into a Problem; session()
 * builds on it and decodes the answer into Tokens. Logging out takes a path of its own that
 * swallows failures. The running coroutines work on a copy of the SupabaseAuth object, so they
 * share the transport and not the caller's object.
 */
#include "api/SupabaseAuth.h"

#include "core/support/RecordCoding.h"
#include "runtime/Clock.h"

#include <optional>
#include <tuple>

namespace taldo::api {
namespace {

using core::json::field;

// The member names here and in the records below match the service's JSON keys. create_user false
// asks the service not to open an account for an address it does not know.
struct OTPRequest {
    bool create_user = false;
    std::string email;
    static auto fields()
    {
        return std::tuple{field("create_user", &OTPRequest::create_user), field("email", &OTPRequest::email)};
    }
};

struct VerifyRequest {
    std::string email;
    std::string token;
    std::string type = "email";
    static auto fields()
    {
        return std::tuple{field("email", &VerifyRequest::email), field("token", &VerifyRequest::token),
                          field("type", &VerifyRequest::type)};
    }
};

struct RefreshRequest {
    std::string refresh_token;
    static auto fields() { return std::tuple{field("refresh_token", &RefreshRequest::refresh_token)}; }
};

struct SessionResponse {
    struct User {
        std::string id;
        // Optional, so an account without an email address can still be represented.
        std::optional<std::string> email;
        static auto fields() { return std::tuple{field("id", &User::id), field("email", &User::email)}; }
    };
    std::string access_token;
    std::string refresh_token;
    double expires_in = 0;
    User user;
    static auto fields()
    {
        return std::tuple{field("access_token", &SessionResponse::access_token),
                          field("refresh_token", &SessionResponse::refresh_token),
                          field("expires_in", &SessionResponse::expires_in), field("user", &SessionResponse::user)};
    }
};

} // namespace

// The clock is captured by reference, so it must outlive this object and also each copy held by a
// call still running.
SupabaseAuth::SupabaseAuth(Config config, std::shared_ptr<HTTPTransport> transport, const runtime::Clock &clock)
    : SupabaseAuth(std::move(config), std::move(transport), [&clock] { return clock.wall(); })
{
}

SupabaseAuth::SupabaseAuth(Config config, std::shared_ptr<HTTPTransport> transport, Now now)
    : m_config(std::move(config)), m_transport(std::move(transport)), m_now(std::move(now))
{
}

HTTPRequest SupabaseAuth::makeRequest(std::string_view path, const std::vector<HTTP::QueryItem> &query) const
{
    const std::string relative = "auth/v1/" + std::string(path);
    // No request leaves when the URL cannot be built. The Problem carries 400 and not 0, so
    // isNetwork() does not take it for a lost connection, and its detail names only the path,
    // without the query.
    auto url = HTTP::url(m_config.supabaseURL.qurl(), relative, query);
    if (!url)
        throw Problem(400, "Invalid request", relative);
    HTTPRequest request;
    request.url = std::move(*url);
    request.method = "POST";
    request.setHeader("apikey", m_config.supabaseAnonKey);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    return request;
}

// `self` is taken by value because a coroutine's frame keeps its parameters: the configuration and
// the shared transport stay alive until the answer is in, even if the caller's object is gone.
QCoro::Task<HTTPResult> SupabaseAuth::post(SupabaseAuth self, std::string path, std::vector<HTTP::QueryItem> query,
                                           std::vector<std::uint8_t> body, std::stop_token stop)
{
    HTTPRequest request = self.makeRequest(path, query);
    request.body = std::move(body);
    auto sending = HTTP::send(*self.m_transport, std::move(request), std::move(stop));
    HTTPResult answer = co_await std::move(sending);
    const int status = answer.response.statusCode;
    // The transport returns every HTTP status as an ordinary answer, so success has to be decided
    // here.
    if (status < 200 || status > 299)
        throw Problem::fromSupabase(status, answer.body);
    co_return answer;
}

QCoro::Task<Tokens> SupabaseAuth::session(SupabaseAuth self, std::string path, std::vector<HTTP::QueryItem> query,
                                          std::vector<std::uint8_t> body, std::stop_token stop)
{
    auto sending = post(self, std::move(path), std::move(query), std::move(body), std::move(stop));
    const HTTPResult answer = co_await std::move(sending);
    auto response = HTTP::decode<SessionResponse>(answer.body, answer.response.statusCode);
    // expires_in is a span and not a moment. The clock is read once the answer is decoded, so the
    // span counts from then and not from when the request was sent.
    const core::Instant now = self.m_now();
    co_return Tokens{std::move(response.access_token), std::move(response.refresh_token),
                     now + response.expires_in, std::move(response.user.id), std::move(response.user.email)};
}

// Does not use post(): the status is never looked at, so a 401 ends just like a 204. A stop
// request, a network failure or an invalid URL also ends quietly, and the caller cannot tell these
// apart from success.
QCoro::Task<void> SupabaseAuth::logoutWith(SupabaseAuth self, std::string accessToken, std::stop_token stop)
{
    try {
        HTTPRequest request = self.makeRequest("logout");
        request.setHeader("Authorization", "Bearer " + accessToken);
        auto sending = HTTP::send(*self.m_transport, std::move(request), std::move(stop));
        co_await std::move(sending);
    } catch (...) {
        // The session is already gone locally; the server's view does not matter.
    }
}

// The public calls touch `this` only before their first suspension: the
// coroutines they start hold their own copy.

QCoro::Task<void> SupabaseAuth::requestCode(std::string email, std::stop_token stop) const
{
    // Only success or failure matters here; the body of a good answer is dropped.
    auto body = HTTP::encode(OTPRequest{false, std::move(email)});
    auto sending = post(*this, "otp", {}, std::move(body), std::move(stop));
    co_await std::move(sending);
}

QCoro::Task<Tokens> SupabaseAuth::verify(std::string email, std::string code, std::stop_token stop) const
{
    auto body = HTTP::encode(VerifyRequest{std::move(email), std::move(code), "email"});
    auto exchanging = session(*this, "verify", {}, std::move(body), std::move(stop));
    co_return co_await std::move(exchanging);
}

QCoro::Task<Tokens> SupabaseAuth::refresh(std::string refreshToken, std::stop_token stop) const
{
    auto body = HTTP::encode(RefreshRequest{std::move(refreshToken)});
    // The grant type travels in the query and the token in the body. The answer brings its own
    // refresh token, which goes into the returned Tokens.
    auto exchanging = session(*this, "token", {{"grant_type", "refresh_token"}}, std::move(body), std::move(stop));
    co_return co_await std::move(exchanging);
}

QCoro::Task<void> SupabaseAuth::logout(std::string accessToken, std::stop_token stop) const
{
    // Not a coroutine itself: *this is copied during the call, and the task of logoutWith() is
    // handed straight to the caller.
    return logoutWith(*this, std::move(accessToken), std::move(stop));
}

} // namespace taldo::api
