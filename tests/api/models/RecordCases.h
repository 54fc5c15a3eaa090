#pragma once

#include "core/support/Record.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Table helpers for the API record tests: a case is a JSON input and either
// the JSON that the decoded record encodes back to, or a decoding failure.

namespace taldo::api::testing {

using core::json::Json;

// Parses JSON text written in a test.
inline Json J(std::string_view text)
{
    return core::json::parse(text);
}

// `base` with the member at the JSON pointer `path` ("/compliance/status") set to `value`.
inline Json with(Json base, std::string_view path, Json value)
{
    base[Json::json_pointer(std::string(path))] = std::move(value);
    return base;
}

// `base` without the member at the JSON pointer `path`.
inline Json without(Json base, std::string_view path)
{
    const Json::json_pointer pointer{std::string(path)};
    base[pointer.parent_pointer()].erase(pointer.back());
    return base;
}

struct Case
{
    std::string name;
    Json input;
    // What the decoded record encodes to; none when decoding must fail.
    std::optional<Json> encoded;
};

// Every case: decoding fails, or the record encodes to the expected JSON and
// decoding that encoding gives an equal record.
template <class T> void checkCases(std::initializer_list<Case> cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.encoded) {
            EXPECT_THROW(core::json::decode<T>(c.input), core::json::DecodeError);
            continue;
        }
        T value{};
        ASSERT_NO_THROW(value = core::json::decode<T>(c.input));
        const Json encoded = core::json::encode(value);
        EXPECT_EQ(core::json::dump(encoded), core::json::dump(*c.encoded));
        EXPECT_EQ(core::json::decode<T>(encoded), value);
    }
}

template <class T> T decoded(const Json &j)
{
    return core::json::decode<T>(j);
}

} // namespace taldo::api::testing
