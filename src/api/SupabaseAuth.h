#pragma once

#include "api/Config.h"
#include "api/HTTP.h"
#include "api/HTTPTransport.h"
#include "api/Tokens.h"
#include "core/support/Instant.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::runtime {
class Clock;
}

namespace taldo::api {

// The client of the hosted auth service ("auth/v1/" under
// Config::supabaseURL): e-mail a one-time code, exchange it for Tokens,
// refresh them, end the session. Each call is one POST carrying the
// service's public key; nothing is kept, retried or logged.
//
// A plain value, copied freely; its calls may run at once from any thread
// (the transport hops to its own). Every call fails only with Problem.
class SupabaseAuth {
public:
    using Now = std::function<core::Instant()>;

    // `clock` must outlive every copy; its wall() turns a lifetime into an expiry.
    SupabaseAuth(Config config, std::shared_ptr<HTTPTransport> transport, const runtime::Clock &clock);
    SupabaseAuth(Config config, std::shared_ptr<HTTPTransport> transport, Now now);

    QCoro::Task<void> requestCode(std::string email, std::stop_token stop = {}) const;
    QCoro::Task<Tokens> verify(std::string email, std::string code, std::stop_token stop = {}) const;
    QCoro::Task<Tokens> refresh(std::string refreshToken, std::stop_token stop = {}) const;
    // Best effort: whatever the service answers, or not, it returns normally.
    QCoro::Task<void> logout(std::string accessToken, std::stop_token stop = {}) const;

private:
    // The coroutines hold a copy of the client, so a call outlives the copy
    // that started it.
    HTTPRequest makeRequest(std::string_view path, const std::vector<HTTP::QueryItem> &query = {}) const;
    // Sends `body` and returns the answer when its status is 2xx.
    static QCoro::Task<HTTPResult> post(SupabaseAuth self, std::string path, std::vector<HTTP::QueryItem> query,
                                        std::vector<std::uint8_t> body, std::stop_token stop);
    static QCoro::Task<Tokens> session(SupabaseAuth self, std::string path, std::vector<HTTP::QueryItem> query,
                                       std::vector<std::uint8_t> body, std::stop_token stop);
    static QCoro::Task<void> logoutWith(SupabaseAuth self, std::string accessToken, std::stop_token stop);

    Config m_config;
    std::shared_ptr<HTTPTransport> m_transport;
    Now m_now;
};

} // namespace taldo::api
