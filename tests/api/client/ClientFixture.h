#pragma once

#include "api/Config.h"
#include "api/NetworkTransport.h"
#include "api/Problem.h"
#include "api/TaldoClient.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/FailureOf.h"
#include "support/LoopbackServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace taldo::api {

using test::LoopbackServer;
using test::Reply;

template <class Task>
Problem problemOf(Task &&task)
{
    return test::failureOf<Problem>(std::forward<Task>(task));
}

inline std::string text(const std::vector<std::uint8_t> &bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The names of the headers the client sets, in the order sent (Qt adds its own).
inline QByteArray ourHeaders(const LoopbackServer::Request &request)
{
    QByteArrayList ours;
    for (const QByteArray &name : request.headerNames().split(','))
        if (name == "accept" || name == "content-type" || name == "authorization" || name == "apikey")
            ours.append(name);
    return ours.join(',');
}

// A client over the real transport, against a loopback server whose REST
// base is "/api/" and auth base "/sb/", on a manual clock.
class ClientFixture : public ::testing::Test {
protected:
    runtime::ManualClock clock;
    QNetworkAccessManager manager;
    LoopbackServer server{&clock};
    std::shared_ptr<NetworkTransport> transport = std::make_shared<NetworkTransport>(manager, clock);

    // What the token provider answers: a token, or this failure.
    std::string token = "tok-1";
    std::exception_ptr tokenFailure;
    int tokenCalls = 0;

    static QCoro::Task<std::string> answer(std::string token, std::exception_ptr failure)
    {
        if (failure)
            std::rethrow_exception(failure);
        co_return token;
    }

    Config config(const char *apiPath = "/api/", const char *authPath = "/sb/") const
    {
        return Config{*Url::parse(server.url(apiPath).toStdString()), *Url::parse(server.url(authPath).toStdString()),
                      "anon.key.jwt"};
    }

    TaldoClient makeClient(Config c)
    {
        return TaldoClient(std::move(c), transport, [this](std::stop_token) {
            ++tokenCalls;
            return answer(token, tokenFailure);
        });
    }

    TaldoClient client = makeClient(config());
};

} // namespace taldo::api
