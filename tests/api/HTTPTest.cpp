#include "api/HTTP.h"

#include "api/Problem.h"

#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace taldo::api {
namespace {

// Answers or fails as scripted, without a network.
class ScriptedTransport : public HTTPTransport {
public:
    std::optional<HTTPResult> answer;
    std::exception_ptr failure;
    std::vector<HTTPRequest> seen;

    QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token) override
    {
        seen.push_back(std::move(request));
        if (failure)
            std::rethrow_exception(failure);
        co_return *answer;
    }
};

Problem sendExpectingProblem(ScriptedTransport &transport)
{
    try {
        runtime::syncWait(HTTP::send(transport, HTTPRequest{}));
    } catch (const Problem &p) {
        return p;
    }
    ADD_FAILURE() << "no Problem thrown";
    return {};
}

TEST(HTTPNumber, WholeValuesBelow1e15AreDigits)
{
    EXPECT_EQ(HTTP::number(250), "250");
    EXPECT_EQ(HTTP::number(250.5), "250.5");
    EXPECT_EQ(HTTP::number(-3), "-3");
    EXPECT_EQ(HTTP::number(-0.0), "0");
    EXPECT_EQ(HTTP::number(999999999999999.0), "999999999999999");
}

TEST(HTTPNumber, LargeAndNonFiniteValuesTakeTheOrdinaryForm)
{
    EXPECT_EQ(HTTP::number(1e15), "1e+15");
    EXPECT_EQ(HTTP::number(-2e15), "-2e+15");
    EXPECT_EQ(HTTP::number(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_NE(HTTP::number(std::numeric_limits<double>::quiet_NaN()).find("nan"), std::string::npos);
    EXPECT_EQ(std::stod(HTTP::number(0.1)), 0.1);
}

std::string text(const std::vector<std::uint8_t> &bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(HTTPMultipart, WritesOneCompletePartPerField)
{
    HTTP::Multipart form{"XyZ", {}};
    form.field("ride_id", "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    form.field("planned_id", "");
    EXPECT_EQ(text(form.body), "--XyZ\r\nContent-Disposition: form-data; name=\"ride_id\"\r\n\r\n"
                               "6BA7B810-9DAD-11D1-80B4-00C04FD430C8\r\n"
                               "--XyZ\r\nContent-Disposition: form-data; name=\"planned_id\"\r\n\r\n\r\n");
}

struct Body {
    std::string zeta;
    std::optional<std::string> alpha;
    std::int64_t mid = 0;
    static auto fields()
    {
        return std::tuple{core::json::field("zeta", &Body::zeta), core::json::field("alpha", &Body::alpha),
                          core::json::field("mid", &Body::mid)};
    }
};

TEST(HTTPEncoder, SortsKeysAndLeavesOutAbsentOptionals)
{
    EXPECT_EQ(text(HTTP::encoder().encode(Body{"z", std::nullopt, 3})), R"({"mid":3,"zeta":"z"})");
    EXPECT_EQ(text(HTTP::encoder().encode(Body{"z", "a", 3})), R"({"alpha":"a","mid":3,"zeta":"z"})");
    EXPECT_EQ(&HTTP::encoder(), &HTTP::encoder());
}

TEST(HTTPSend, ReturnsAnyStatusUnchanged)
{
    ScriptedTransport transport;
    transport.answer = HTTPResult{{'g', 'o', 'n', 'e'}, HTTPResponse{404, {{"Content-Type", "text/plain"}}}};
    HTTPRequest request;
    request.url = QUrl("https://api.example.org/v1/me");
    request.setHeader("Accept", "application/json");
    const HTTPResult result = runtime::syncWait(HTTP::send(transport, request));
    EXPECT_EQ(result.response.statusCode, 404);
    EXPECT_EQ(text(result.body), "gone");
    EXPECT_EQ(result.response.header("content-type"), "text/plain");
    ASSERT_EQ(transport.seen.size(), 1u);
    EXPECT_EQ(transport.seen[0].url, request.url);
    EXPECT_EQ(transport.seen[0].headers, request.headers);
}

TEST(HTTPSend, EveryTransportFailureBecomesANetworkProblem)
{
    ScriptedTransport transport;
    transport.failure = std::make_exception_ptr(std::runtime_error("Conexión rechazada"));
    EXPECT_EQ(sendExpectingProblem(transport), Problem(0, "Network error", "Conexión rechazada"));

    transport.failure = std::make_exception_ptr(Problem(503, "Service Unavailable"));
    const Problem wrapped = sendExpectingProblem(transport);
    EXPECT_EQ(wrapped.status, 0);
    EXPECT_EQ(wrapped.title, "Network error");
    EXPECT_TRUE(wrapped.isNetwork());

    transport.failure = std::make_exception_ptr(42);
    EXPECT_EQ(sendExpectingProblem(transport).title, "Network error");
}

} // namespace
} // namespace taldo::api
