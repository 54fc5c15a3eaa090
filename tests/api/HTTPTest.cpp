/*
 * Tests the HTTP helpers: number texts, multipart bodies, JSON encoding and decoding, sending, and
 * URL building. No network is used; HTTP::send runs over ScriptedTransport, and runtime::syncWait
 * drives the coroutine to its end. Failures are expected as a Problem whose status tells the
 * stage: 0 for the transport, 400 for a request that cannot be written, and the answer's own
 * status for a body that cannot be read.
 */
#include "api/HTTP.h"

#include "api/Problem.h"

#include "core/support/RecordCoding.h"
#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace taldo::api {
namespace {

// Answers or fails as scripted, without a network.
class ScriptedTransport : public HTTPTransport {
public:
    // Must be set before a send unless failure is set, since send() dereferences it; failure wins
    // when both are set.
    std::optional<HTTPResult> answer;
    std::exception_ptr failure;
    std::vector<HTTPRequest> seen;

    // Being a coroutine, it hands the exception on through the task, so it surfaces where the
    // caller awaits. The request is recorded before the failure, so failed sends are in seen too.
    QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token) override
    {
        seen.push_back(std::move(request));
        if (failure)
            std::rethrow_exception(failure);
        co_return *answer;
    }
};

// Returns the Problem by value so that it can be compared after the catch. An exception of another
// type is not caught here and fails the calling test.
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

// Whole values are written without a fraction or exponent up to 999999999999999, one below 1e15.
// Negative zero loses its sign.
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
    // 0.1 has no exact double; the text must carry enough digits to read back as the very same
    // value.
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
    // An empty value still gives a complete part: the blank line after the headers, then the line
    // end of the empty value. field() does not write the closing --XyZ--.
    EXPECT_EQ(text(form.body), "--XyZ\r\nContent-Disposition: form-data; name=\"ride_id\"\r\n\r\n"
                               "6BA7B810-9DAD-11D1-80B4-00C04FD430C8\r\n"
                               "--XyZ\r\nContent-Disposition: form-data; name=\"planned_id\"\r\n\r\n\r\n");
}

// The fields stand out of alphabetical order, so sorting by the encoder is visible. alpha may be
// absent, and the integer mid refuses 2.5 in the decoding test.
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

TEST(HTTPEncoder, WritesEverySlashEscaped)
{
    EXPECT_EQ(text(HTTP::encode(Body{"1/2", "https://x.org/a/b", 3})),
              R"({"alpha":"https:\/\/x.org\/a\/b","mid":3,"zeta":"1\/2"})");
    // JSON reads \/ as a plain slash, so the escaping does not change the value.
    EXPECT_EQ(core::json::decodeText<Body>(text(HTTP::encode(Body{"1/2", std::nullopt, 0}))).zeta, "1/2");
}

// A 404 is an answer, not a failure: send() passes it on as it came. The header lookup ignores
// case.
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

    // A Problem thrown by the transport is wrapped as well. Its 503 must not show as the status,
    // or the failure would look like an HTTP answer.
    transport.failure = std::make_exception_ptr(Problem(503, "Service Unavailable"));
    const Problem wrapped = sendExpectingProblem(transport);
    EXPECT_EQ(wrapped.status, 0);
    EXPECT_EQ(wrapped.title, "Network error");
    EXPECT_TRUE(wrapped.isNetwork());

    transport.failure = std::make_exception_ptr(42);
    EXPECT_EQ(sendExpectingProblem(transport).title, "Network error");
}

TEST(HTTPEncode, AValueThatCannotBeWrittenIsAnInvalidRequest)
{
    EXPECT_EQ(text(HTTP::encode(Body{"z", std::nullopt, 3})), R"({"mid":3,"zeta":"z"})");
    // JSON has no text for infinity, so encoding fails, and the detail must name the field at
    // fault.
    struct Reading {
        double watts = 0;
        static auto fields() { return std::tuple{core::json::field("watts", &Reading::watts)}; }
    };
    try {
        HTTP::encode(Reading{std::numeric_limits<double>::infinity()});
        ADD_FAILURE() << "no Problem thrown";
    } catch (const Problem &p) {
        EXPECT_EQ(p.status, 400);
        EXPECT_EQ(p.title, "Invalid request");
        EXPECT_NE(p.detail.value_or("").find("watts"), std::string::npos) << p.description();
    }
}

Problem decodeProblem(std::string_view body, std::int64_t status)
{
    try {
        HTTP::decode<Body>(std::span(reinterpret_cast<const std::uint8_t *>(body.data()), body.size()), status);
    } catch (const Problem &p) {
        return p;
    }
    ADD_FAILURE() << "no Problem thrown for " << body;
    return {};
}

TEST(HTTPDecode, ABodyThatIsNotTheRecordIsAnInvalidResponseOfItsStatus)
{
    const std::string good = R"({"zeta":"z","mid":2,"extra":[1]})";
    const auto decoded = HTTP::decode<Body>(std::span(reinterpret_cast<const std::uint8_t *>(good.data()), good.size()), 200);
    EXPECT_EQ(decoded.zeta, "z");
    EXPECT_EQ(decoded.mid, 2);

    // A record error reads as path, colon, reason. An empty body is no record either, so even a
    // 204 gives an invalid response when a record is asked for.
    const Problem missing = decodeProblem(R"({"mid":2})", 200);
    EXPECT_EQ(missing.status, 200);
    EXPECT_EQ(missing.title, "Invalid response");
    EXPECT_EQ(missing.detail, "zeta: missing required key");
    EXPECT_EQ(decodeProblem("", 204).status, 204);
    EXPECT_EQ(decodeProblem("", 204).title, "Invalid response");
    EXPECT_EQ(decodeProblem("<html>oops</html>", 299).status, 299);
    // rfind(text, 0) looks at position 0 only, so a result of 0 means that the detail starts with
    // mid.
    EXPECT_EQ(decodeProblem(R"({"zeta":"z","mid":2.5})", 201).detail.value_or("").rfind("mid", 0), 0u);
}

// Holds the JSON names the decoder accepts for Grant; another text gives the unknown value error
// tested below.
enum class Grant { password, refresh };
constexpr auto enumNames(Grant)
{
    return std::array{std::pair{Grant::password, std::string_view("password")},
                      std::pair{Grant::refresh, std::string_view("refresh")}};
}

struct Session {
    std::string token;
    Grant grant = Grant::password;
    double expires = 0;
    static auto fields()
    {
        return std::tuple{core::json::field("token", &Session::token), core::json::field("grant", &Session::grant),
                          core::json::field("expires", &Session::expires)};
    }
};

// A decoding error is logged and shown: it gives the place and the reason,
// never a piece of the answer, whatever breaks the answer.
TEST(HTTPDecode, TheDetailHoldsNoCharacterOfTheBody)
{
    struct Row {
        const char *name;
        std::string body;
        std::string detailStart;
    };
    // Each body plants Zq81, SECRET or 99981 where decoding breaks. 1e99981 is valid JSON syntax
    // but beyond the range of a double, and even the digits of such a number must stay out of the
    // message.
    const std::vector<Row> rows{
        {"cut inside a string", R"({"token":"Zq81SECRETvalue)", "invalid JSON: "},
        {"cut after an escape", R"({"token":"Zq81SECRET\u00)", "invalid JSON: "},
        {"bad literal", R"({"token":Zq81SECRET})", "invalid JSON: "},
        {"number too large", R"({"token":"t","grant":"refresh","expires":1e99981})", "invalid JSON: "},
        {"unknown value", R"({"token":"t","grant":"Zq81SECRET","expires":1})", "grant: unknown value"},
    };
    for (const auto &row : rows) {
        const std::span bytes(reinterpret_cast<const std::uint8_t *>(row.body.data()), row.body.size());
        try {
            HTTP::decode<Session>(bytes, 200);
            ADD_FAILURE() << row.name;
        } catch (const Problem &p) {
            const std::string detail = p.detail.value_or("");
            EXPECT_EQ(detail.rfind(row.detailStart, 0), 0u) << row.name << ": " << detail;
            for (const char *piece : {"Zq81", "SECRET", "99981"})
                EXPECT_EQ(p.description().find(piece), std::string::npos) << row.name << ": " << p.description();
        }
    }
    // A syntax error says where it is.
    const std::string cut = R"({"token":"Zq81SECRETvalue)";
    // The cut text has 25 characters, so the error stands at column 26, just past its end. The
    // loop above has already required this same body to throw.
    try {
        HTTP::decode<Session>(std::span(reinterpret_cast<const std::uint8_t *>(cut.data()), cut.size()), 200);
    } catch (const Problem &p) {
        EXPECT_NE(p.detail.value_or("").find("line 1, column 26"), std::string::npos) << p.description();
        EXPECT_NE(p.detail.value_or("").find("missing closing quote"), std::string::npos) << p.description();
    }
}

TEST(HTTPURL, JoinsOnePathOntoTheBaseWithOneSlashAndTheQueryInOrder)
{
    struct Row {
        const char *base;
        std::vector<HTTP::QueryItem> query;
        const char *expected;
    };
    // The base loses trailing slashes, its query and its fragment before the path is joined on. In
    // the query a space becomes %20 and a plus %2B, since many servers read a bare plus as a
    // space.
    const std::vector<Row> rows = {
        {"https://api.example.org", {}, "https://api.example.org/v1/me"},
        {"https://api.example.org/", {}, "https://api.example.org/v1/me"},
        {"https://api.example.org/api", {}, "https://api.example.org/api/v1/me"},
        {"https://api.example.org/api//", {}, "https://api.example.org/api/v1/me"},
        {"https://api.example.org/api?old=1#top", {}, "https://api.example.org/api/v1/me"},
        {"https://api.example.org", {{"to", "2025-03-31"}, {"from", "2025-03-01"}},
         "https://api.example.org/v1/me?to=2025-03-31&from=2025-03-01"},
        {"https://api.example.org", {{"planned_id", ""}}, "https://api.example.org/v1/me?planned_id="},
        {"https://api.example.org", {{"q", "a&b=c d+é"}}, "https://api.example.org/v1/me?q=a%26b%3Dc%20d%2B%C3%A9"},
    };
    for (const auto &row : rows) {
        const auto url = HTTP::url(QUrl(row.base), "v1/me", row.query);
        ASSERT_TRUE(url) << row.base;
        EXPECT_EQ(url->toEncoded().toStdString(), row.expected) << row.base;
    }
}

// The id is encoded before it is joined, and url() must neither decode it nor encode it again: 50%
// becomes 50%25, not 50%2525. A decoded a%3Fb would start a query.
TEST(HTTPURL, AnEncodedSegmentStaysOneSegment)
{
    for (const auto &[id, path] : std::vector<std::pair<std::string, std::string>>{
             {"a/b", "a%2Fb"}, {"a?b", "a%3Fb"}, {"a#b", "a%23b"}, {"50%", "50%25"}, {"a b", "a%20b"}, {"ñ", "%C3%B1"}}) {
        const auto url = HTTP::url(QUrl("https://api.example.org/api/"), "v1/rides/" + HTTP::encodeComponent(id));
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toEncoded().toStdString(), "https://api.example.org/api/v1/rides/" + path) << id;
        EXPECT_FALSE(url->hasQuery()) << id;
        EXPECT_FALSE(url->hasFragment()) << id;
    }
}

} // namespace
} // namespace taldo::api
