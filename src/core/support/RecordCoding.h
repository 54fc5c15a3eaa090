/*
 * Turns C++ values into JSON and back by choosing a Coder from the type at compile time; lists,
 * maps, optionals and records pass each part on to the coder of its own type. Text is first parsed
 * into a Json tree and then decoded, and encoding builds a tree before printing it. A DecodeError
 * starts at the failing value and gains a path segment at each list, map or record it leaves. The
 * coders defined here hold no data, so a new one is made for each use.
 */
#pragma once

// The coders of the record coding layer (see Record.h), with the whole JSON
// library behind them. Record.h itself only declares: a file that merely
// names records, or codes records compiled once (TALDO_COMPILED_RECORD)
// through json::decodeText and json::encodeText, does not read the JSON
// library. A file that handles Json values, codes other types, or defines a
// compiled record's coder (TALDO_RECORD_CODER) includes this header.

#include "core/support/Record.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace taldo::core::json {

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
    // The bytes are not checked here; invalid UTF-8 stays in the Json value until dump() replaces
    // it.
    Json encode(const std::string &v) const { return v; }
};

// Any JSON value nested no deeper than maxNesting, kept as it is (null included).
template <>
struct Coder<Json> {
    // Null can reach this coder as a list element, a map value or a whole document. For a record
    // field, decodeField treats null as absent before any coder runs.
    static constexpr std::string_view kind = "any";
    Json decode(const Json &j) const
    {
        // Checked before the copy is made, because copying a nested value also recurses once per
        // level.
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
    // toString() gives empty text for a value that enumNames does not list, and parseEnum would
    // not read that back, so each enumerator in use needs an entry.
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


template <class T>
struct Coder<std::optional<T>> {
    static constexpr std::string_view kind = Coder<T>::kind;
    std::optional<T> decode(const Json &j) const
    {
        // Matters for list elements and map values, as record fields handle null themselves. A
        // list of optional integers reads [1, null] as 1 and an empty element, and encode writes
        // the null again so later elements keep their positions.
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
                // Segments are added from the inside out. An error at "low" becomes "target.low",
                // then "[2].target.low" here, and the field holding the list makes it
                // "steps[2].target.low", with no dot before a bracket.
                throw e.within("[" + std::to_string(index) + "]");
            }
            ++index;
        }
        return out;
    }
    Json encode(const std::vector<T> &v) const
    {
        // A default Json is null, so without this an empty list would be written as null instead
        // of [].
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
        // Going through the vector coder gives errors the index in the JSON array, counted before
        // repeated elements are merged.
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

// The coding of a record from its fields.
template <Record T>
struct RecordCoder {
    static constexpr std::string_view kind = "object";

    T decode(const Json &j) const
    {
        if (!j.is_object())
            wrongType(j, "object");
        // T must be default constructible. A member that fields() does not list keeps its default,
        // and decoding neither reads nor reports it.
        T out{};
        // The fold visits fields in the order of fields(), so with several bad keys the first
        // declared one is reported.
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
        // The end test must come first, as the iterator may only be dereferenced when the key was
        // found.
        const bool absent = it == j.end() || it->is_null();
        if (absent) {
            // The default is tried before the optional case, so an optional field declared with a
            // default takes that default even for an explicit null.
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
        // Decided at compile time, because a member that is not optional, such as a string, may
        // have no operator! to test.
        if constexpr (F::optional) {
            if (!value)
                return;
        }
        try {
            out[std::string(f.key)] = f.coder.encode(value);
        } catch (const EncodeError &e) {
            // Each record on the way out puts its key in front, giving "target: low: ..." for a
            // NaN in a nested record. Lists and maps do not catch this error, so it carries no
            // index or map key.
            throw EncodeError(std::string(f.key) + ": " + e.what());
        }
    }
};

template <Record T>
struct Coder<T> : RecordCoder<T> {};

namespace detail {
template <class T>
struct TextCoding {
    // Used by json::decodeText when the type's coder has no decodeText of its own, which is the
    // case for lists, maps and records not compiled once.
    static T decode(std::string_view text) { return json::decode<T>(parse(text)); }
    static std::string encode(const T &value) { return dump(json::encode(value)); }
};
} // namespace detail

template <class T>
T CompiledRecord<T>::decode(const Json &j) const
{
    // Calls RecordCoder directly. The Coder of a record compiled once derives from CompiledRecord,
    // so json::decode<T> here would come back to this function without end.
    return RecordCoder<T>{}.decode(j);
}

template <class T>
Json CompiledRecord<T>::encode(const T &v) const
{
    return RecordCoder<T>{}.encode(v);
}

template <class T>
T CompiledRecord<T>::decodeText(std::string_view text) const
{
    return decode(parse(text));
}

template <class T>
std::string CompiledRecord<T>::encodeText(const T &v) const
{
    return dump(encode(v));
}

} // namespace taldo::core::json

// Compiles the coder of a record declared with TALDO_COMPILED_RECORD.
#define TALDO_RECORD_CODER(...) template struct taldo::core::json::CompiledRecord<__VA_ARGS__>
