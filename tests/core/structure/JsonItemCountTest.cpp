/*
 * Checks jsonItemCount, which gives the number of items in a workout's JSON text, or nothing when
 * the text is not one complete document of an accepted form. The accepted forms are a bare array
 * and an object whose own "structure" key holds an array. A table covers small texts, and a second
 * test covers long and deeply nested ones.
 */
#include "core/structure/JsonItemCount.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

TEST(JsonItemCount, CountsTheItemsOfEachForm)
{
    // Just the direct items of the chosen array count, so [[1,2],[3],[]] gives 3. With a repeated
    // key the last one decides, even if it is null. The explicit lengths 10 and 7 keep the NUL
    // bytes in the strings: a NUL after the closing bracket ends the text, while one inside the
    // array leaves it incomplete.
    const struct {
        const char *what;
        std::string text;
        std::optional<std::int64_t> count;
    } rows[] = {
        {"empty array", "[]", 0},
        {"bare items", " [1, {\"a\": [2, 3]} ,\"x\"] \n", 3},
        {"nested arrays", "[[1,2],[3],[]]", 3},
        {"brackets and commas in strings", R"(["a,b", "]", "\"[", {"k":"}"}])", 4},
        {"byte-order mark", "\xEF\xBB\xBF[1]", 1},
        {"object's items", R"({"name":"x","structure":[{"kind":"rest"},{"kind":"work"}]})", 2},
        {"other arrays", R"({"tags":[1,2,3],"structure":[],"x":{"structure":[1]}})", 0},
        {"repeated key: the last", R"({"structure":[1],"structure":[1,2]})", 2},
        {"repeated key: not an array", R"({"structure":[1,2],"structure":null})", std::nullopt},
        {"escaped key", R"({"st\u0072uctur\u0065":[1,2]})", 2},
        {"escaped quote before the key", R"({"name":"\"","structure":[1]})", 1},
        {"other key", R"({"structure\n":[1]})", std::nullopt},
        {"a value, not a key", R"({"x":"structure","y":[1]})", std::nullopt},
        {"key inside", R"({"x":["structure",[1]]})", std::nullopt},
        {"no items", "{}", std::nullopt},
        {"a number", "5", std::nullopt},
        {"a string", "\"[1]\"", std::nullopt},
        {"nothing", " ", std::nullopt},
        {"open array", "[1,2", std::nullopt},
        {"open object", R"({"structure":[1,2])", std::nullopt},
        {"open string", "[\"abc]", std::nullopt},
        {"extra bracket", "[1]]", std::nullopt},
        {"two documents", "[1] [2]", std::nullopt},
        {"NUL bytes after the document", std::string("[1, 2]\0\0x]", 10), 2},
        {"a NUL byte inside it", std::string("[1,\0 2]", 7), std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(jsonItemCount(row.text), row.count) << row.what;
}

TEST(JsonItemCount, LargeDocuments)
{
    std::string items = "[";
    for (int i = 0; i < 100'000; ++i)
        items += R"({"kind":"work","duration_s":60,"notes":"a, [b]"},)";
    // Each item was added with a trailing comma; the last comma is overwritten by the closing
    // bracket.
    items.back() = ']';
    EXPECT_EQ(jsonItemCount(items), 100'000);
    EXPECT_EQ(jsonItemCount(R"({"structure":)" + items + "}"), 100'000);
    // A million nested arrays are still one outer item. Code that recursed once per bracket could
    // exhaust the stack here.
    EXPECT_EQ(jsonItemCount(std::string(1'000'000, '[') + std::string(1'000'000, ']')), 1);
    EXPECT_EQ(jsonItemCount(std::string(1'000'000, '[')), std::nullopt);
}

} // namespace
} // namespace taldo::core
