/*
 * Fixes how JSONValue, the holder of free-form JSON, compares, reads and writes. Texts go through
 * decodeText and encodeText, so the value type and the record coding are tested together. The last
 * tests build texts and values around the 256-level nesting limit, and check both the path of a
 * refusal on reading and the error on writing.
 */
#include "api/JSONValue.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace taldo::api {
namespace {

using core::json::decodeText;
using core::json::encodeText;

TEST(JSONValue, EachJSONValueDecodesToItsCase)
{
    EXPECT_EQ(decodeText<JSONValue>("300"), JSONValue(300.0));
    EXPECT_TRUE(decodeText<JSONValue>("300").isNumber());
    EXPECT_EQ(decodeText<JSONValue>("true"), JSONValue(true));
    EXPECT_EQ(decodeText<JSONValue>(R"("1")"), JSONValue("1"));
    EXPECT_TRUE(decodeText<JSONValue>("null").isNull());
    EXPECT_TRUE(decodeText<JSONValue>("[]").isArray());
    EXPECT_TRUE(decodeText<JSONValue>("{}").isObject());
}

TEST(JSONValue, CasesNeverMix)
{
    EXPECT_NE(decodeText<JSONValue>("true"), decodeText<JSONValue>("1"));
    EXPECT_NE(decodeText<JSONValue>("1"), decodeText<JSONValue>(R"("1")"));
    EXPECT_NE(decodeText<JSONValue>("[]"), decodeText<JSONValue>("{}"));
    EXPECT_NE(decodeText<JSONValue>("0"), decodeText<JSONValue>("false"));
    EXPECT_NE(decodeText<JSONValue>("null"), decodeText<JSONValue>("0"));
}

TEST(JSONValue, NumbersCompareAsDoubles)
{
    EXPECT_EQ(decodeText<JSONValue>("1"), decodeText<JSONValue>("1.0"));
    EXPECT_EQ(decodeText<JSONValue>("1e2"), decodeText<JSONValue>("100"));
    // Above 2^53 only the nearest double survives.
    EXPECT_EQ(encodeText(decodeText<JSONValue>("9007199254740993")), "9007199254740992");
}

TEST(JSONValue, RoundTripsKeepNullsAndNesting)
{
    EXPECT_EQ(encodeText(decodeText<JSONValue>("300")), "300");
    EXPECT_EQ(encodeText(decodeText<JSONValue>("null")), "null");
    EXPECT_EQ(encodeText(decodeText<JSONValue>("[1, null]")), "[1,null]");
    // Members are written in key order, so the text may differ from the input while the decoded
    // value is the same.
    const char *nested = R"({"b":[{"y":[true,"s",2.5],"x":null}],"a":{}})";
    const auto value = decodeText<JSONValue>(nested);
    EXPECT_EQ(encodeText(value), R"({"a":{},"b":[{"x":null,"y":[true,"s",2.5]}]})");
    EXPECT_EQ(decodeText<JSONValue>(encodeText(value)), value);
}

TEST(JSONValue, ObjectMemberOrderPlaysNoPartArrayOrderDoes)
{
    EXPECT_EQ(decodeText<JSONValue>(R"({"a":1,"b":2})"), decodeText<JSONValue>(R"({"b":2,"a":1})"));
    EXPECT_NE(decodeText<JSONValue>("[1,2]"), decodeText<JSONValue>("[2,1]"));
}

TEST(JSONValue, StringsCompareByteForByte)
{
    // "é" precomposed and as e + combining acute are different texts here.
    EXPECT_NE(JSONValue("\xC3\xA9"), JSONValue("e\xCC\x81"));
}

TEST(JSONValue, NonFiniteNumbersAreNeverWritten)
{
    EXPECT_THROW(encodeText(JSONValue(std::numeric_limits<double>::infinity())), core::json::EncodeError);
}

struct Holder {
    std::optional<std::map<std::string, JSONValue>> prescription;
    std::optional<std::vector<std::map<std::string, JSONValue>>> structure;
    static auto fields()
    {
        return std::tuple{core::json::field("prescription", &Holder::prescription),
                          core::json::field("structure", &Holder::structure)};
    }
    friend bool operator==(const Holder &, const Holder &) = default;
};

TEST(JSONValue, InsideARecordANullFieldIsAbsentButANullMemberStays)
{
    // The record reads null for an optional field as absent, so it is not written back. A null
    // inside the map is data and stays.
    const auto absent = decodeText<Holder>(R"({"prescription":null})");
    EXPECT_FALSE(absent.prescription);
    EXPECT_EQ(encodeText(absent), "{}");

    const auto kept = decodeText<Holder>(R"({"prescription":{"note":null},"structure":[{"w":200}]})");
    ASSERT_TRUE(kept.prescription);
    EXPECT_TRUE(kept.prescription->at("note").isNull());
    EXPECT_EQ(encodeText(kept), R"({"prescription":{"note":null},"structure":[{"w":200}]})");
    // An element of structure must be an object; the number 1 is refused, not skipped.
    EXPECT_THROW(decodeText<Holder>(R"({"structure":[1]})"), core::json::DecodeError);
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `levels` arrays, one inside the other, around a 0.
std::string nestedArrays(std::size_t levels)
{
    // nestedArrays(2) gives [[0]] and nestedArrays(0) gives 0.
    return std::string(levels, '[') + "0" + std::string(levels, ']');
}

// Returns the place at which decoding was refused, or (decoded) when nothing was thrown, which
// matches none of the paths expected below. Other exceptions pass through.
std::string decodeErrorPath(std::string_view text, auto decode)
{
    try {
        decode(text);
    } catch (const core::json::DecodeError &e) {
        return e.path();
    }
    return "(decoded)";
}

TEST(JSONValue, NestingDeeperThanTheLimitIsRefusedAtItsPath)
{
    // The literals 255, 256 and 257 below rest on this limit; a changed limit stops the build
    // here.
    static_assert(core::json::maxNesting == 256);
    const auto value = [](std::string_view text) { return decodeText<JSONValue>(text); };
    const auto deepest = nestedArrays(256);
    EXPECT_EQ(encodeText(value(deepest)), deepest);
    const auto objects = repeated(R"({"a":)", 256) + "null" + std::string(256, '}');
    EXPECT_EQ(encodeText(value(objects)), objects);

    // The first 256 arrays are accepted and the 257th is refused, so its path is 256 steps of [0].
    // For objects the first step has no dot: a, then 255 times .a.
    EXPECT_EQ(decodeErrorPath(nestedArrays(257), value), repeated("[0]", 256));
    EXPECT_EQ(decodeErrorPath(repeated(R"({"a":)", 257) + "1" + std::string(257, '}'), value),
              "a" + repeated(".a", 255));
    // Checks the reason only; that this input throws is already required above.
    try {
        value(nestedArrays(257));
    } catch (const core::json::DecodeError &e) {
        EXPECT_EQ(e.reason(), "nested deeper than 256 levels");
    }

    // 20,000 levels (40 KB) in a record's free-form field: an error, not a crash.
    const auto holder = [](std::string_view text) { return decodeText<Holder>(text); };
    // Levels are counted from the free-form value at steps, not from the record, so the path again
    // holds 256 steps of [0] after the field names.
    EXPECT_EQ(decodeErrorPath(R"({"prescription":{"steps":)" + nestedArrays(20'000) + "}}", holder),
              "prescription.steps" + repeated("[0]", 256));
}

TEST(JSONValue, NestingDeeperThanTheLimitIsNeverWritten)
{
    JSONValue deep = 0.0;
    // Each round wraps the value in one more array; the 0 itself adds no level. The object put
    // around it afterwards is level 257, as arrays and objects count alike.
    for (int i = 0; i < 256; ++i)
        deep = JSONValue::Array{deep};
    EXPECT_EQ(encodeText(deep), nestedArrays(256));
    deep = JSONValue::Object{{"a", deep}};
    EXPECT_THROW(encodeText(deep), core::json::EncodeError);
}

} // namespace
} // namespace taldo::api
