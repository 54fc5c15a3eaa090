#pragma once

// The record coding layer. A record declares its JSON form once:
//
//   struct Target {
//       TargetType type;
//       std::optional<double> low;
//       std::int64_t count = 1;
//       static constexpr std::string_view schemaName = "Target";   // optional
//       template <class Self = Target>
//       static auto fields()
//       {
//           return std::tuple{field("type", &Self::type), field("low", &Self::low),
//                             field("count", &Self::count, 1)};   // default when missing or null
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
// fields() is a template over the record itself so that its body (a tuple of
// one Field per key, costly to instantiate) is only instantiated where a
// record is coded, not in every file that merely includes the record; a
// record of a header also has its coder compiled once (TALDO_COMPILED_RECORD).
//
// A type with its own JSON form specialises json::Coder<T> (decode, encode
// and a `kind` text for describe()). A single field can use another coder:
// field("created_at", &W::createdAt, IsoInstantCoder{}).

#include "core/support/Instant.h"
#include "core/support/Uuid.h"

#include <nlohmann/json_fwd.hpp>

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

// Instants as ISO 8601 text in UTC ("2024-03-05T10:00:00Z"); reads fractions and offsets.
struct IsoInstantCoder {
    static constexpr std::string_view kind = "string";
    bool fractional = false;
    Instant decode(const Json &j) const;
    Json encode(const Instant &v) const;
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

// A record whose coder is compiled once, in its header's own source file,
// instead of in every file that codes it. The header declares it after the
// record's namespace:
//
//   TALDO_COMPILED_RECORD(taldo::core::Target);
//
// and the header's .cpp file defines it:
//
//   #include "core/support/RecordCoding.h"
//   TALDO_RECORD_CODER(taldo::core::Target);
//
// A file that codes the record then calls that definition.
template <class T>
struct CompiledRecord {
    static constexpr std::string_view kind = "object";
    T decode(const Json &j) const;
    Json encode(const T &v) const;
    T decodeText(std::string_view text) const;
    std::string encodeText(const T &v) const;
};

// The extern declaration keeps a file that sees the coder's definitions (it
// includes RecordCoding.h) from compiling them again.
#define TALDO_COMPILED_RECORD(...)                                                                                     \
    template <>                                                                                                        \
    struct taldo::core::json::Coder<__VA_ARGS__> : taldo::core::json::CompiledRecord<__VA_ARGS__> {};                  \
    extern template struct taldo::core::json::CompiledRecord<__VA_ARGS__>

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

namespace detail {
// Text coding of the types that are not records compiled once: defined in
// RecordCoding.h, which a file coding such a type includes.
template <class T>
struct TextCoding;
} // namespace detail

template <class T>
T decodeText(std::string_view text)
{
    if constexpr (requires { Coder<T>{}.decodeText(text); })
        return Coder<T>{}.decodeText(text);
    else
        return detail::TextCoding<T>::decode(text);
}

// A Json value (the return type is the complete one of RecordCoding.h).
template <class T>
auto encode(const T &value)
{
    return Coder<T>{}.encode(value);
}

template <class T>
std::string encodeText(const T &value)
{
    if constexpr (requires { Coder<T>{}.encodeText(value); })
        return Coder<T>{}.encodeText(value);
    else
        return detail::TextCoding<T>::encode(value);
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
