/*
 * Tests Problem as an error report: how fromAPI and fromSupabase build it from a status and a
 * body, how it prints and compares, and how it goes to and from JSON. The two factories share the
 * FactoryCase row type. In their tables an unusable body falls back to the reason phrase of the
 * status, whereas decodeText<Problem> throws on a missing or wrongly typed field.
 */
#include "api/Problem.h"

#include <gtest/gtest.h>

#include <string_view>

namespace taldo::api {
namespace {

// Views the text without copying it. A temporary string passed in lives until the end of the full
// expression, long enough for the calls below.
std::span<const std::uint8_t> bytes(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// One row: the inputs of a factory and the whole Problem expected. name becomes part of the test
// name, so it must be unique within its table and hold only letters, digits and underscores.
struct FactoryCase {
    const char *name;
    int status;
    const char *body;
    Problem expected;
};

// A fixture type of its own for each factory keeps the two tables apart, though both hold a row
// named NotJSON.
class FromAPITest : public testing::TestWithParam<FactoryCase> {};

TEST_P(FromAPITest, ReadsTheProblemReport)
{
    EXPECT_EQ(Problem::fromAPI(GetParam().status, bytes(GetParam().body)), GetParam().expected);
}

// An empty title counts as absent, but one of two blanks is kept. A list or object as detail is
// written out as compact JSON with sorted keys, while a number or an empty text is ignored. 499
// takes the phrase of its class, Client Error.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FromAPITest,
    testing::Values(
        FactoryCase{"EmptyBody", 404, "", Problem(404, "Not Found")},
        FactoryCase{"NotJSON", 500, "<html>oops</html>", Problem(500, "Internal Server Error")},
        FactoryCase{"TopLevelList", 400, R"([{"title":"x"}])", Problem(400, "Bad Request")},
        FactoryCase{"EmptyTitleKeepsReasonPhrase", 409, R"({"title":""})", Problem(409, "Conflict")},
        FactoryCase{"TitleDetailType", 422, R"({"title":"Bad ftp","detail":"ftp_w < 0","type":"about:blank"})",
                    Problem(422, "Bad ftp", "ftp_w < 0", "about:blank")},
        FactoryCase{"UntrimmedTitle", 400, R"({"title":"  "})", Problem(400, "  ")},
        FactoryCase{"DetailListAsCompactSortedJSON", 422,
                    R"({"detail":[ {"msg":"field required", "loc":["body","on"]} ]})",
                    Problem(422, "Unprocessable Content", R"([{"loc":["body","on"],"msg":"field required"}])")},
        FactoryCase{"DetailObjectAsCompactSortedJSON", 400, R"({"detail":{"z":1,"a":{"c":2,"b":null}}})",
                    Problem(400, "Bad Request", R"({"a":{"b":null,"c":2},"z":1})")},
        FactoryCase{"NumberDetailIgnored", 400, R"({"detail":12})", Problem(400, "Bad Request")},
        FactoryCase{"EmptyDetailIgnored", 400, R"({"detail":""})", Problem(400, "Bad Request")},
        FactoryCase{"WrongTypesSkipped", 401, R"({"title":5,"type":["x"]})", Problem(401, "Unauthorized")},
        FactoryCase{"UnknownStatusTakesItsClass", 499, "", Problem(499, "Client Error")}),
    [](const auto &info) { return std::string(info.param.name); });

class FromSupabaseTest : public testing::TestWithParam<FactoryCase> {};

TEST_P(FromSupabaseTest, ReadsTheAuthError)
{
    EXPECT_EQ(Problem::fromSupabase(GetParam().status, bytes(GetParam().body)), GetParam().expected);
}

// The title comes from msg when it is not empty; message or error can stand in for it. With
// error_code alone the title is the reason phrase and the code is the detail. A type in the body
// is not taken over.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FromSupabaseTest,
    testing::Values(
        FactoryCase{"EmptyMsgFallsToMessage", 400, R"({"msg":"","message":"Token has expired"})",
                    Problem(400, "Token has expired")},
        FactoryCase{"ErrorAndDescription", 400, R"({"error":"invalid_grant","error_description":"Bad code"})",
                    Problem(400, "invalid_grant", "Bad code")},
        FactoryCase{"OnlyErrorCode", 429, R"({"error_code":"over_email_send_rate_limit"})",
                    Problem(429, "Too Many Requests", "over_email_send_rate_limit")},
        FactoryCase{"MsgFirst", 403, R"({"msg":"a","message":"b","error":"c"})", Problem(403, "a")},
        FactoryCase{"TypeNeverSet", 400, R"({"msg":"x","type":"about:blank"})", Problem(400, "x")},
        FactoryCase{"NotJSON", 502, "Bad gateway", Problem(502, "Bad Gateway")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Problem, ADetailNestedTooDeepIsLeftOut)
{
    // The levels are counted from the detail value: 256 arrays inside the report's object are
    // still kept. At 257 the detail is dropped and the title is read all the same.
    const auto withDetail = [](std::size_t levels) {
        return R"({"title":"Datos no válidos","detail":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    EXPECT_EQ(Problem::fromAPI(422, bytes(withDetail(256))),
              Problem(422, "Datos no válidos", std::string(256, '[') + std::string(256, ']')));
    EXPECT_EQ(Problem::fromAPI(422, bytes(withDetail(257))), Problem(422, "Datos no válidos"));
    // 400 KB of nesting.
    EXPECT_EQ(Problem::fromAPI(422, bytes(withDetail(200'000))), Problem(422, "Datos no válidos"));
}

TEST(Problem, DescriptionShowsDetailOnlyWhenPresent)
{
    EXPECT_EQ(Problem(404, "Not Found").description(), "Problem(404 Not Found)");
    EXPECT_EQ(Problem(0, "Network error", "Connection refused").description(),
              "Problem(0 Network error: Connection refused)");
    EXPECT_STREQ(Problem(404, "Not Found").what(), "Problem(404 Not Found)");
}

TEST(Problem, IsNetworkOnlyWithoutAnHTTPAnswer)
{
    EXPECT_TRUE(Problem(0, "Network error", "x").isNetwork());
    // An empty body with an HTTP status is still an answer, not a network error.
    EXPECT_FALSE(Problem::fromAPI(500, {}).isNetwork());
    EXPECT_FALSE(Problem::fromSupabase(401, {}).isNetwork());
}

TEST(Problem, EqualityComparesAllFourFields)
{
    EXPECT_NE(Problem(400, "x", "d", "a"), Problem(400, "x", "d", "b"));
    EXPECT_NE(Problem(400, "x", "d"), Problem(400, "x", "d", "b"));
    // An absent detail and an empty one are different values.
    EXPECT_NE(Problem(400, "x"), Problem(400, "x", ""));
    EXPECT_EQ(Problem(400, "x", "d", "t"), Problem(400, "x", "d", "t"));
}

TEST(Problem, JSONFormOmitsAbsentFieldsAndReadsBack)
{
    const Problem plain(404, "Not Found");
    EXPECT_EQ(core::json::encodeText(plain), R"({"status":404,"title":"Not Found"})");
    EXPECT_EQ(core::json::decodeText<Problem>(core::json::encodeText(plain)), plain);

    const Problem full(400, "t", "d", "x");
    EXPECT_EQ(core::json::decodeText<Problem>(core::json::encodeText(full)), full);
    EXPECT_EQ(core::json::decodeText<Problem>(R"({"status":1,"title":"t","detail":null})"), Problem(1, "t"));
}

TEST(Problem, JSONDecodingFailures)
{
    // In order: status missing, null, a text; title missing; detail a number; type a boolean;
    // status not whole. fromAPI skips wrongly typed fields, but the record coding refuses them.
    for (const char *text : {R"({"title":"t"})", R"({"status":null,"title":"t"})", R"({"status":"1","title":"t"})",
                             R"({"status":1})", R"({"status":1,"title":"t","detail":3})",
                             R"({"status":1,"title":"t","type":false})", R"({"status":1.5,"title":"t"})"})
        EXPECT_THROW(core::json::decodeText<Problem>(text), core::json::DecodeError) << text;
}

} // namespace
} // namespace taldo::api
