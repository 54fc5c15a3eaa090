/*
 * Exercises the JSON record layer, in which a struct lists its fields once and gets decoding,
 * encoding and a description from that list. The sample types Inner and Outer cover the supported
 * field kinds, and most tests pass JSON text through decodeText or encodeText and compare the
 * result. Decoding is strict about types and reports the path of the offending value, while
 * encoding gives one compact form with sorted keys. Further tests set the limits for integers,
 * nesting depth and non-finite numbers.
 */
#include "core/support/Record.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <array>

namespace taldo::core {
namespace {

enum class Colour { red, darkBlue };
// Only the type of the parameter matters: it lets the library find this overload by
// argument-dependent lookup, so the function has to stay in the namespace of the enum. The JSON
// text may differ from the enumerator, as dark_blue does.
constexpr auto enumNames(Colour)
{
    return std::array{std::pair{Colour::red, std::string_view("red")},
                      std::pair{Colour::darkBlue, std::string_view("dark_blue")}};
}

// Serves as the nested record: one required number and one optional integer.
struct Inner {
    double low = 0;
    std::optional<std::int64_t> count;
    static auto fields() { return std::tuple{json::field("low", &Inner::low), json::field("count", &Inner::count)}; }
    friend bool operator==(const Inner &, const Inner &) = default;
};

// Holds one member of each field kind, so a single decode exercises them all. Members without a
// default in fields() and not optional are required in the JSON.
struct Outer {
    std::string name;
    Colour colour = Colour::red;
    std::int64_t long_ = 0;
    bool flag = false;
    std::vector<Inner> items;
    std::optional<std::vector<std::string>> tags;
    std::map<std::string, double> rules;
    double weight = 70;
    std::optional<Uuid> id;
    static constexpr std::string_view schemaName = "OuterOut";
    // Optional for a record; Inner has none and reports an empty list.
    static std::vector<std::string_view> addedKeys() { return {"rules"}; }
    static auto fields()
    {
        // The order here is the order that keys() and describe() report, though encoded text is
        // sorted by key. A third argument is the value used when the key is missing: weight_kg
        // decodes to 75, whereas a freshly built Outer has 70 from its member initializer.
        return std::tuple{json::field("name", &Outer::name),   json::field("colour", &Outer::colour),
                          json::field("long", &Outer::long_),   json::field("flag", &Outer::flag),
                          json::field("items", &Outer::items), json::field("tags", &Outer::tags),
                          json::field("rules", &Outer::rules), json::field("weight_kg", &Outer::weight, 75.0),
                          json::field("id", &Outer::id)};
    }
    friend bool operator==(const Outer &, const Outer &) = default;
};

// Leaves out weight_kg to trigger its default and carries an unknown key, "extra", which decoding
// ignores.
const char *kFull = R"({"name":"a","colour":"dark_blue","long":3,"flag":true,
  "items":[{"low":1.5,"count":2},{"low":3}],"tags":["x"],"rules":{"ftp":250},"extra":{"ignored":1},
  "id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})";

TEST(Record, DecodesEveryKindOfField)
{
    const auto o = json::decodeText<Outer>(kFull);
    EXPECT_EQ(o.name, "a");
    EXPECT_EQ(o.colour, Colour::darkBlue);
    EXPECT_EQ(o.long_, 3);
    EXPECT_TRUE(o.flag);
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(o.items.size(), 2u);
    EXPECT_EQ(o.items[0], (Inner{1.5, 2}));
    EXPECT_EQ(o.items[1].count, std::nullopt);
    EXPECT_EQ(o.tags, std::vector<std::string>{"x"});
    EXPECT_EQ(o.rules.at("ftp"), 250.0);
    EXPECT_EQ(o.weight, 75.0); // missing key takes its default
    EXPECT_EQ(o.id->toString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
}

TEST(Record, EncodesCompactSortedAndOmitsAbsentOptionals)
{
    Outer o;
    o.name = "b";
    o.items = {Inner{3600.0, std::nullopt}, Inner{0.25, 4}};
    // Absent optionals (count, tags, id) leave no key, but empty containers are written, as
    // "rules":{} shows. The whole number 3600.0 prints without a fraction. The weight is 70 since
    // this object was never decoded.
    EXPECT_EQ(json::encodeText(o), R"({"colour":"red","flag":false,"items":[{"low":3600},{"count":4,"low":0.25}],)"
                                   R"("long":0,"name":"b","rules":{},"weight_kg":70})");
    // And back again.
    EXPECT_EQ(json::decodeText<Outer>(json::encodeText(o)), o);
    const auto full = json::decodeText<Outer>(kFull);
    EXPECT_EQ(json::decodeText<Outer>(json::encodeText(full)), full);
}

TEST(Record, FailuresNameTheKeyPath)
{
    struct Case {
        const char *text;
        const char *path;
    };
    // Each row breaks a single value, and its comment or path names which one. None has weight_kg,
    // which is no error because of its default. Paths join keys with dots and give zero-based
    // array positions, so the bad second item is items[1].low. A wrong type at the top level has
    // an empty path.
    const Case cases[] = {
        {R"({"colour":"red","long":1,"flag":true,"items":[],"rules":{}})", "name"},                   // missing
        {R"({"name":null,"colour":"red","long":1,"flag":true,"items":[],"rules":{}})", "name"},       // null
        {R"({"name":1,"colour":"red","long":1,"flag":true,"items":[],"rules":{}})", "name"},          // wrong type
        {R"({"name":"a","colour":"green","long":1,"flag":true,"items":[],"rules":{}})", "colour"},    // unknown enum
        {R"({"name":"a","colour":"red","long":1.5,"flag":true,"items":[],"rules":{}})", "long"},      // not whole
        {R"({"name":"a","colour":"red","long":1,"flag":1,"items":[],"rules":{}})", "flag"},           // number for bool
        {R"({"name":"a","colour":"red","long":1,"flag":true,"items":[{"low":1},{"low":"x"}],"rules":{}})",
         "items[1].low"},
        {R"({"name":"a","colour":"red","long":1,"flag":true,"items":[{"low":1,"count":2.5}],"rules":{}})",
         "items[0].count"}, // optional present but invalid
        {R"({"name":"a","colour":"red","long":1,"flag":true,"items":[],"rules":{"x":"y"}})", "rules.x"},
        {R"({"name":"a","colour":"red","long":1,"flag":true,"items":[],"rules":{},"tags":[1]})", "tags[0]"},
        {R"({"name":"a","colour":"red","long":1,"flag":true,"items":[],"rules":{},"id":"nope"})", "id"},
        {R"([1,2])", ""},
    };
    for (const auto &c : cases) {
        try {
            json::decodeText<Outer>(c.text);
            // Reached only if the decode did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const json::DecodeError &e) {
            EXPECT_EQ(e.path(), c.path) << c.text << " -> " << e.what();
        }
    }
}

TEST(Record, IntegersAcceptWholeNumbersOnly)
{
    // Pastes the number in as raw text, so that forms such as 12.0 and 1e300 reach the parser
    // unchanged.
    const auto read = [](const char *v) {
        return json::decodeText<Inner>(std::string(R"({"low":0,"count":)") + v + "}").count;
    };
    EXPECT_EQ(read("12"), 12);
    // A fraction of zero still counts as whole, so 12.0 is accepted and 12.5 is not.
    EXPECT_EQ(read("12.0"), 12);
    EXPECT_EQ(read("-3"), -3);
    EXPECT_EQ(read("null"), std::nullopt);
    EXPECT_THROW(read("12.5"), json::DecodeError);
    EXPECT_THROW(read("1e300"), json::DecodeError);
    // This is 2^64 - 1, which does not fit a signed 64-bit integer; it must fail and not wrap to
    // -1.
    EXPECT_THROW(read("18446744073709551615"), json::DecodeError);
    EXPECT_THROW(read("\"12\""), json::DecodeError);
    EXPECT_THROW(json::decodeText<Inner>("{\"low\":"), json::DecodeError); // syntax
}

TEST(Record, UnsignedIntegersUseTheirWholeRange)
{
    // Two widths, because each field has to be checked against the range of its own type.
    struct Counter {
        std::uint64_t wide = 0;
        std::uint32_t narrow = 0;
        static auto fields() { return std::tuple{json::field("wide", &Counter::wide), json::field("narrow", &Counter::narrow)}; }
    };
    const auto wide = [](const char *v) { return json::decodeText<Counter>(std::string(R"({"narrow":0,"wide":)") + v + "}").wide; };
    const auto narrow = [](const char *v) { return json::decodeText<Counter>(std::string(R"({"wide":0,"narrow":)") + v + "}").narrow; };
    EXPECT_EQ(wide("9223372036854775807"), 9'223'372'036'854'775'807u);
    // 2^63, the first value that a detour through a signed integer would spoil.
    EXPECT_EQ(wide("9223372036854775808"), 9'223'372'036'854'775'808u);
    EXPECT_EQ(wide("18446744073709551615"), UINT64_MAX);
    // Written with an exponent, yet whole and below 2^64 (about 1.84e19), so it is accepted.
    EXPECT_EQ(wide("1e19"), 10'000'000'000'000'000'000u);
    EXPECT_EQ(wide("12.0"), 12u);
    EXPECT_EQ(wide("0"), 0u);
    EXPECT_THROW(wide("-1"), json::DecodeError);
    // 2^64 is one past the largest value. It must be refused, although the nearest double to
    // UINT64_MAX is this same number.
    EXPECT_THROW(wide("18446744073709551616"), json::DecodeError);
    EXPECT_THROW(wide("1.5"), json::DecodeError);
    EXPECT_EQ(narrow("4294967295"), UINT32_MAX);
    EXPECT_THROW(narrow("4294967296"), json::DecodeError);
    EXPECT_THROW(narrow("-1"), json::DecodeError);

    const Counter top{UINT64_MAX, 7};
    EXPECT_EQ(json::encodeText(top), R"({"narrow":7,"wide":18446744073709551615})");
    EXPECT_EQ(json::decodeText<Counter>(json::encodeText(top)).wide, UINT64_MAX);
}

TEST(Record, FreeFormJsonIsBoundedInDepth)
{
    // Builds an array holding an array and so on: nested(2) is "[[]]".
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_EQ(json::dump(json::decodeText<json::Json>(nested(256))), nested(256));
    EXPECT_THROW(json::decodeText<json::Json>(nested(257)), json::DecodeError);
    // Plain parse accepts 257 levels here; the limit of 256 is applied by encode and by
    // decodeText.
    EXPECT_THROW(json::encode(json::parse(nested(257))), json::EncodeError);
    // Each object or array adds one level: the outer object, its array, the object inside and the
    // empty array make four. A bare number has none.
    EXPECT_FALSE(json::nestedDeeperThan(json::parse(R"({"a":[1,{"b":[]}]})"), 4)); // four levels
    EXPECT_TRUE(json::nestedDeeperThan(json::parse(R"({"a":[1,{"b":[]}]})"), 3));
    EXPECT_FALSE(json::nestedDeeperThan(json::parse("7"), 0));
    // Far past the limit, to show that the check itself copes with very deep input.
    EXPECT_TRUE(json::nestedDeeperThan(json::parse(nested(20'000)), 256));
}

TEST(Record, NonFiniteNumbersAreNeverEncoded)
{
    // JSON has no notation for NaN or infinity, so encoding throws instead of writing something
    // unreadable.
    EXPECT_THROW(json::encode(Inner{std::nan(""), 1}), json::EncodeError);
    EXPECT_THROW(json::encode(Inner{INFINITY, 1}), json::EncodeError);
    EXPECT_EQ(json::encodeText(Inner{-2.0, std::nullopt}), R"({"low":-2})");
    EXPECT_EQ(json::encodeText(Inner{1e20, std::nullopt}), R"({"low":1e+20})");
}

TEST(Record, DeclarationGivesKeysAndDescription)
{
    EXPECT_EQ(json::keys<Outer>(), (std::vector<std::string>{"name", "colour", "long", "flag", "items", "tags",
                                                             "rules", "weight_kg", "id"}));
    EXPECT_EQ(json::schemaName<Outer>(), "OuterOut");
    EXPECT_EQ(json::addedKeys<Outer>(), std::vector<std::string>{"rules"});
    EXPECT_TRUE(json::addedKeys<Inner>().empty());
    const auto info = json::describe<Outer>();
    // The second value tells whether the key is required. It is false for tags, which is optional,
    // and for weight_kg, which has a default.
    EXPECT_EQ(info[0], (json::FieldInfo{"name", true, "string"}));
    EXPECT_EQ(info[2], (json::FieldInfo{"long", true, "integer"}));
    EXPECT_EQ(info[5], (json::FieldInfo{"tags", false, "array"}));
    EXPECT_EQ(info[7], (json::FieldInfo{"weight_kg", false, "number"}));
}

TEST(Record, EnumNames)
{
    EXPECT_EQ(toString(Colour::darkBlue), "dark_blue");
    EXPECT_EQ(parseEnum<Colour>("red"), Colour::red);
    // Names are matched with their case.
    EXPECT_EQ(parseEnum<Colour>("Red"), std::nullopt);
}

TEST(Record, SetsAreSortedArraysWhoseRepeatsCollapse)
{
    // The repeated "b" is accepted and collapses, so encoding the set again gives a shorter array
    // than the input.
    const auto set = json::decodeText<std::set<std::string>>(R"(["b","a","b"])");
    EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(json::encodeText(set), R"(["a","b"])");
    EXPECT_EQ(json::encodeText(std::set<std::string>{}), "[]");
    try {
        json::decodeText<std::set<std::string>>(R"(["a",1])");
        FAIL() << "a number in a set of texts decoded";
    } catch (const json::DecodeError &e) {
        // The position is that in the input array, not in the sorted set.
        EXPECT_EQ(e.path(), "[1]");
    }
}

} // namespace
} // namespace taldo::core
