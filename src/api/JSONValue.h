#pragma once

#include "core/support/Record.h"

#include <concepts>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace taldo::api {

// Any one JSON value whose shape the API does not fix, carried as it came:
// bool, number (always a double, there is no integer case), string, array,
// object or null. Values of different cases are never equal; objects compare
// by their members whatever their order; strings compare byte for byte.
class JSONValue {
public:
    struct Null {
        friend bool operator==(Null, Null) = default;
    };
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;
    // In the order of the cases: bool, number, string, array, object, null.
    using Storage = std::variant<bool, double, std::string, Array, Object, Null>;

    JSONValue() : m_value(Null{}) {}
    JSONValue(Null) : m_value(Null{}) {}
    JSONValue(bool b) : m_value(b) {}
    JSONValue(double d) : m_value(d) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    JSONValue(I i) : m_value(static_cast<double>(i))
    {
    }
    JSONValue(std::string s) : m_value(std::move(s)) {}
    JSONValue(std::string_view s) : m_value(std::string(s)) {}
    JSONValue(const char *s) : m_value(std::string(s)) {}
    JSONValue(Array a) : m_value(std::move(a)) {}
    JSONValue(Object o) : m_value(std::move(o)) {}

    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isNumber() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<std::string>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isObject() const { return std::holds_alternative<Object>(m_value); }
    bool isNull() const { return std::holds_alternative<Null>(m_value); }

    // The payload of the case; nullptr for any other case.
    const bool *asBool() const { return std::get_if<bool>(&m_value); }
    const double *asNumber() const { return std::get_if<double>(&m_value); }
    const std::string *asString() const { return std::get_if<std::string>(&m_value); }
    const Array *asArray() const { return std::get_if<Array>(&m_value); }
    const Object *asObject() const { return std::get_if<Object>(&m_value); }

    const Storage &storage() const { return m_value; }

    // Any JSON value nested no deeper than core::json::maxNesting reads
    // (deeper is a DecodeError at the level too many); a number is held as
    // the nearest double.
    static JSONValue fromJson(const core::json::Json &j);
    // Nulls are written, also inside arrays and objects. Throws
    // core::json::EncodeError for a number that is not finite and for
    // nesting deeper than core::json::maxNesting.
    core::json::Json toJson() const;

    friend bool operator==(const JSONValue &, const JSONValue &) = default;

private:
    // `level` counts the arrays and objects around `j`, itself included.
    static JSONValue fromJson(const core::json::Json &j, std::size_t level);
    core::json::Json toJson(std::size_t level) const;

    Storage m_value;
};

} // namespace taldo::api

namespace taldo::core::json {

template <>
struct Coder<api::JSONValue> {
    static constexpr std::string_view kind = "any";
    api::JSONValue decode(const Json &j) const;
    Json encode(const api::JSONValue &v) const;
};

} // namespace taldo::core::json
