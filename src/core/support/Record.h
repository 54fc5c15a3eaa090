#pragma once

// The record coding layer. A record declares its JSON form once:
//
//   struct Target {
//       TargetType type;
//       std::optional<double> low;
//       std::int64_t count = 1;
//       static constexpr std::string_view schemaName = "Target";   // optional
//       static auto fields()
//       {
//           return std::tuple{field("type", &Target::type), field("low", &Target::low),
//                             field("count", &Target::count, 1)};   // default when missing or null
//       }
//       friend bool operator==(const Target &, const Target &) = default;
//   };
//
// and json::decode<Target>, json::encode, json::keys<Target> and
// json::describe<Target> follow. The rules:
// - a required key that is missing, null or of the wrong type fails the whole
//   value with a DecodeError naming the key path ("steps[2].target.low");
// - an optional (std::optional) key missing or null is absent; a present
//   invalid value fails; absent optionals are omitted when encoding;
// - unknown keys are ignored; empty lists and false are written;
// - integer fields take whole numbers only (12.0 reads as 12, 12.5 fails);
//   number fields take any number;
// - NaN and infinity are never encoded (EncodeError); a whole double is
//   written without a fraction (3600, not 3600.0);
// - encoded text is compact with sorted keys.
//
// Enumerations with raw string values declare their names once, next to the
// enum, found by argument-dependent lookup:
//
//   enum class StepKind { warmup, work };
//   constexpr auto enumNames(StepKind)
//   {
//       return std::array{std::pair{StepKind::warmup, std::string_view("warmup")}, ...};
//   }
//
// and taldo::core::toString(kind) / taldo::core::parseEnum<StepKind>(text) work.
//
// A type with its own JSON form specialises json::Coder<T> (decode, encode
// and a `kind` text for describe()). A single field can use another coder:
// field("created_at", &W::createdAt, IsoInstantCoder{}).

#include "core/support/Instant.h"
#include "core/support/Uuid.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace taldo::core {

// ---- enumerations with raw string values ----------------------------------

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enumNames(e); };

template <NamedEnum E>
constexpr std::string_view toString(E value)
{
    for (const auto &[v, name] : enumNames(E{}))
        if (v == value)
            return name;
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> parseEnum(std::string_view text)
{
    for (const auto &[v, name] : enumNames(E{}))
        if (name == text)
            return v;
    return std::nullopt;
}

namespace json {

using Json = nlohmann::json;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reading failed. what() is "<path>: <reason>"; path() and reason() apart.
class DecodeError : public Error {
public:
    DecodeError(std::string path, std::string reason)
        : Error(compose(path, reason)), m_path(std::move(path)), m_reason(std::move(reason))
    {
    }
    const std::string &path() const { return m_path; }
    const std::string &reason() const { return m_reason; }

    // Returns the same error one level further out ("key" + "." + path, or "key[3]").
    DecodeError within(std::string_view segment) const
    {
        std::string p(segment);
        if (!m_path.empty())
            p += (m_path.front() == '[' ? "" : ".") + m_path;
        return {std::move(p), m_reason};
    }

private:
    static std::string compose(const std::string &path, const std::string &reason)
    {
        return path.empty() ? reason : path + ": " + reason;
    }
    std::string m_path;
    std::string m_reason;
};

// Writing failed (a non-finite number).
struct EncodeError : Error {
    using Error::Error;
};

// The deepest nesting of arrays and objects accepted in JSON of no fixed
// shape: code that walks such values recurses once per level.
inline constexpr std::size_t maxNesting = 256;
// Whether `j` nests arrays and objects more than `levels` deep; looks no
// deeper than that.
bool nestedDeeperThan(const Json &j, std::size_t levels);
// The reason of the errors for JSON nested deeper than maxNesting.
std::string tooDeep();

std::string typeName(const Json &j);
[[noreturn]] void wrongType(const Json &j, std::string_view expected);

// ---- coders ----------------------------------------------------------------

template <class T, class = void>
struct Coder; // specialise for a type's own JSON form

template <class T>
concept Record = requires { T::fields(); };

namespace detail {
std::int64_t readInteger(const Json &j, std::int64_t min, std::int64_t max);
// Whole numbers from 0 to max; a negative one is out of range.
std::uint64_t readUnsigned(const Json &j, std::uint64_t max);
double readNumber(const Json &j);
Json writeNumber(double value);
} // namespace detail

template <>
struct Coder<bool> {
    static constexpr std::string_view kind = "boolean";
    bool decode(const Json &j) const
    {
        if (!j.is_boolean())
            wrongType(j, "boolean");
        return j.get<bool>();
    }
    Json encode(bool v) const { return v; }
};

template <class I>
struct Coder<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr std::string_view kind = "integer";
    I decode(const Json &j) const
    {
        if constexpr (std::is_unsigned_v<I>)
            return static_cast<I>(detail::readUnsigned(j, std::numeric_limits<I>::max()));
        else
            return static_cast<I>(detail::readInteger(j, std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
    }
    Json encode(I v) const { return v; }
};

template <>
struct Coder<double> {
    static constexpr std::string_view kind = "number";
    double decode(const Json &j) const { return detail::readNumber(j); }
    Json encode(double v) const { return detail::writeNumber(v); }
};

template <>
struct Coder<std::string> {
    static constexpr std::string_view kind = "string";
    std::string decode(const Json &j) const
    {
        if (!j.is_string())
            wrongType(j, "string");
        return j.get<std::string>();
    }
    Json encode(const std::string &v) const { return v; }
};

// Any JSON value nested no deeper than maxNesting, kept as it is (null included).
template <>
struct Coder<Json> {
    static constexpr std::string_view kind = "any";
    Json decode(const Json &j) const
    {
        if (nestedDeeperThan(j, maxNesting))
            throw DecodeError({}, tooDeep());
        return j;
    }
    Json encode(const Json &v) const
    {
        if (nestedDeeperThan(v, maxNesting))
            throw EncodeError(tooDeep());
        return v;
    }
};

template <NamedEnum E>
struct Coder<E> {
    static constexpr std::string_view kind = "string";
    E decode(const Json &j) const
    {
        if (!j.is_string())
            wrongType(j, "string");
        if (auto v = parseEnum<E>(j.get_ref<const std::string &>()))
            return *v;
        throw DecodeError({}, "unknown value \"" + j.get<std::string>() + "\"");
    }
    Json encode(E v) const { return std::string(toString(v)); }
};

template <>
struct Coder<Uuid> {
    static constexpr std::string_view kind = "string";
    Uuid decode(const Json &j) const;
    Json encode(const Uuid &v) const { return v.toString(); }
};

// Instants default to seconds since 2001-01-01 as a number.
template <>
struct Coder<Instant> {
    static constexpr std::string_view kind = "number";
    Instant decode(const Json &j) const { return {detail::readNumber(j)}; }
    Json encode(const Instant &v) const { return detail::writeNumber(v.secondsSinceReference); }
};

// Instants as ISO 8601 text in UTC ("2024-03-05T10:00:00Z"); reads fractions and offsets.
struct IsoInstantCoder {
    static constexpr std::string_view kind = "string";
    bool fractional = false;
    Instant decode(const Json &j) const;
    Json encode(const Instant &v) const { return v.iso8601(fractional); }
};

template <class T>
struct Coder<std::optional<T>> {
    static constexpr std::string_view kind = Coder<T>::kind;
    std::optional<T> decode(const Json &j) const
    {
        if (j.is_null())
            return std::nullopt;
        return Coder<T>{}.decode(j);
    }
    Json encode(const std::optional<T> &v) const { return v ? Coder<T>{}.encode(*v) : Json(nullptr); }
};

template <class T>
struct Coder<std::vector<T>> {
    static constexpr std::string_view kind = "array";
    std::vector<T> decode(const Json &j) const
    {
        if (!j.is_array())
            wrongType(j, "array");
        std::vector<T> out;
        out.reserve(j.size());
        std::size_t index = 0;
        for (const auto &element : j) {
            try {
                out.push_back(Coder<T>{}.decode(element));
            } catch (const DecodeError &e) {
                throw e.within("[" + std::to_string(index) + "]");
            }
            ++index;
        }
        return out;
    }
    Json encode(const std::vector<T> &v) const
    {
        Json out = Json::array();
        for (const auto &element : v)
            out.push_back(Coder<T>{}.encode(element));
        return out;
    }
};

// A set is an array in ascending order; repeated elements read as one.
template <class T>
struct Coder<std::set<T>> {
    static constexpr std::string_view kind = "array";
    std::set<T> decode(const Json &j) const
    {
        auto elements = Coder<std::vector<T>>{}.decode(j);
        return {std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end())};
    }
    Json encode(const std::set<T> &v) const
    {
        Json out = Json::array();
        for (const auto &element : v)
            out.push_back(Coder<T>{}.encode(element));
        return out;
    }
};

template <class T>
struct Coder<std::map<std::string, T>> {
    static constexpr std::string_view kind = "object";
    std::map<std::string, T> decode(const Json &j) const
    {
        if (!j.is_object())
            wrongType(j, "object");
        std::map<std::string, T> out;
        for (const auto &[key, value] : j.items()) {
            try {
                out.emplace(key, Coder<T>{}.decode(value));
            } catch (const DecodeError &e) {
                throw e.within(key);
            }
        }
        return out;
    }
    Json encode(const std::map<std::string, T> &v) const
    {
        Json out = Json::object();
        for (const auto &[key, value] : v)
            out[key] = Coder<T>{}.encode(value);
        return out;
    }
};

// ---- fields and records ------------------------------------------------------

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class Owner, class Member, class C>
struct Field {
    std::string_view key;
    Member Owner::*member;
    C coder;
    // Taken when the key is missing or null (such a field is not required).
    std::optional<Member> fallback;

    static constexpr bool optional = IsOptional<Member>::value;
    bool required() const { return !optional && !fallback; }
};

template <class Owner, class Member>
Field<Owner, Member, Coder<Member>> field(std::string_view key, Member Owner::*member)
{
    return {key, member, {}, std::nullopt};
}

template <class Owner, class Member, class C>
    requires requires(const C &c, const Json &j) {
        { c.decode(j) } -> std::convertible_to<Member>;
    }
Field<Owner, Member, C> field(std::string_view key, Member Owner::*member, C coder)
{
    return {key, member, std::move(coder), std::nullopt};
}

// A field that takes `fallback` when its key is missing or null.
template <class Owner, class Member, class V>
    requires(std::is_convertible_v<V, Member> && !requires(const V &c, const Json &j) { c.decode(j); })
Field<Owner, Member, Coder<Member>> field(std::string_view key, Member Owner::*member, V fallback)
{
    return {key, member, {}, Member(std::move(fallback))};
}

template <Record T>
struct Coder<T> {
    static constexpr std::string_view kind = "object";

    T decode(const Json &j) const
    {
        if (!j.is_object())
            wrongType(j, "object");
        T out{};
        std::apply([&](const auto &...f) { (decodeField(j, out, f), ...); }, T::fields());
        return out;
    }

    Json encode(const T &v) const
    {
        Json out = Json::object();
        std::apply([&](const auto &...f) { (encodeField(out, v, f), ...); }, T::fields());
        return out;
    }

private:
    template <class F>
    static void decodeField(const Json &j, T &out, const F &f)
    {
        const auto it = j.find(f.key);
        const bool absent = it == j.end() || it->is_null();
        if (absent) {
            if (f.fallback)
                out.*(f.member) = *f.fallback;
            else if constexpr (F::optional)
                out.*(f.member) = std::nullopt;
            else
                throw DecodeError(std::string(f.key), it == j.end() ? "missing required key" : "null for a required key");
            return;
        }
        try {
            out.*(f.member) = f.coder.decode(*it);
        } catch (const DecodeError &e) {
            throw e.within(f.key);
        }
    }

    template <class F>
    static void encodeField(Json &out, const T &v, const F &f)
    {
        const auto &value = v.*(f.member);
        if constexpr (F::optional) {
            if (!value)
                return;
        }
        try {
            out[std::string(f.key)] = f.coder.encode(value);
        } catch (const EncodeError &e) {
            throw EncodeError(std::string(f.key) + ": " + e.what());
        }
    }
};

// ---- entry points --------------------------------------------------------------

// Parses JSON text; a syntax error is a DecodeError with an empty path.
Json parse(std::string_view text);

// Compact text with sorted keys.
std::string dump(const Json &j);

template <class T>
T decode(const Json &j)
{
    return Coder<T>{}.decode(j);
}

template <class T>
T decodeText(std::string_view text)
{
    return decode<T>(parse(text));
}

template <class T>
Json encode(const T &value)
{
    return Coder<T>{}.encode(value);
}

template <class T>
std::string encodeText(const T &value)
{
    return dump(encode(value));
}

// What describe() says of one key of a record.
struct FieldInfo {
    std::string key;
    bool required = false;
    // "boolean", "integer", "number", "string", "array", "object" or "any".
    std::string kind;
    friend bool operator==(const FieldInfo &, const FieldInfo &) = default;
};

template <Record T>
std::vector<FieldInfo> describe()
{
    std::vector<FieldInfo> out;
    std::apply([&](const auto &...f) { (out.push_back({std::string(f.key), f.required(), std::string(f.coder.kind)}), ...); },
               T::fields());
    return out;
}

// The record's JSON keys in declaration order.
template <Record T>
std::vector<std::string> keys()
{
    std::vector<std::string> out;
    std::apply([&](const auto &...f) { (out.emplace_back(f.key), ...); }, T::fields());
    return out;
}

// The keys the program adds to a server record (declared as
// `static std::vector<std::string_view> addedKeys()`), or none.
template <Record T>
std::vector<std::string> addedKeys()
{
    if constexpr (requires { T::addedKeys(); }) {
        std::vector<std::string> out;
        for (auto k : T::addedKeys())
            out.emplace_back(k);
        return out;
    } else {
        return {};
    }
}

template <Record T>
constexpr std::string_view schemaName()
{
    if constexpr (requires { T::schemaName; })
        return T::schemaName;
    else
        return {};
}

} // namespace json
} // namespace taldo::core
