/*
 * Holds the parts of JSON coding that do not depend on a record's type: checked number reading,
 * the UUID and ISO 8601 coders, error texts, parsing and printing. The coder templates call these
 * functions for single values. A value that cannot be read raises a DecodeError with an empty
 * path, which the enclosing coders extend on the way out. Text enters through parse(), which turns
 * the library's exceptions into the same error type, and leaves through dump().
 */
#include "core/support/Record.h"

#include "core/support/RecordCoding.h"

namespace taldo::core::json {

bool nestedDeeperThan(const Json &j, std::size_t levels)
{
    // A scalar adds no level, while an empty array or object does. With levels 1, [1] passes and
    // [[]] is too deep. The recursion ends once levels is used up, so it makes at most levels + 1
    // nested calls however deep the value is.
    if (!j.is_structured())
        return false;
    if (levels == 0)
        return true;
    for (const auto &element : j)
        if (nestedDeeperThan(element, levels - 1))
            return true;
    return false;
}

std::string tooDeep()
{
    return "nested deeper than " + std::to_string(maxNesting) + " levels";
}

std::string typeName(const Json &j)
{
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer";
    case Json::value_t::number_float:
        return "number";
    case Json::value_t::string:
        return "string";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    default:
        return "unknown";
    }
}

void wrongType(const Json &j, std::string_view expected)
{
    throw DecodeError({}, "expected " + std::string(expected) + ", found " + typeName(j));
}

namespace detail {

std::int64_t readInteger(const Json &j, std::int64_t min, std::int64_t max)
{
    std::int64_t value = 0;
    // is_number_integer() also holds for unsigned values, so they are ruled out here and get their
    // own check before the cast.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        value = j.get<std::int64_t>();
    } else if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // Compared before the cast, because 18446744073709551615 would turn into -1 and pass the
        // range check at the end. This needs max to be non-negative.
        if (u > static_cast<std::uint64_t>(max))
            throw DecodeError({}, "integer out of range");
        value = static_cast<std::int64_t>(u);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // 2^63 is the first double past the int64 range.
        if (d != std::trunc(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw DecodeError({}, "expected a whole number");
        value = static_cast<std::int64_t>(d);
    } else {
        wrongType(j, "integer");
    }
    // Negative and floating values meet the field's own limits only here: for a 32-bit field, 3e9
    // is whole and fits 64 bits but stops at this check.
    if (value < min || value > max)
        throw DecodeError({}, "integer out of range");
    return value;
}

std::uint64_t readUnsigned(const Json &j, std::uint64_t max)
{
    std::uint64_t value = 0;
    if (j.is_number_unsigned()) {
        value = j.get<std::uint64_t>();
    } else if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < 0)
            throw DecodeError({}, "integer out of range");
        value = static_cast<std::uint64_t>(v);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // 2^64 is the first double past the uint64 range.
        if (d != std::trunc(d) || !(d > -9223372036854775808.0 && d < 18446744073709551616.0))
            throw DecodeError({}, "expected a whole number");
        // Must come before the cast, since converting a negative whole double to unsigned is
        // undefined. So -3.0 is out of range, while -2.5 has already failed as not whole.
        if (d < 0)
            throw DecodeError({}, "integer out of range");
        value = static_cast<std::uint64_t>(d);
    } else {
        wrongType(j, "integer");
    }
    if (value > max)
        throw DecodeError({}, "integer out of range");
    return value;
}

double readNumber(const Json &j)
{
    if (!j.is_number())
        wrongType(j, "number");
    return j.get<double>();
}

Json writeNumber(double value)
{
    // The library would print NaN or infinity as null, losing the value without an error.
    if (!std::isfinite(value))
        throw EncodeError("a number that is not finite cannot be written");
    // Whole values inside the exact range of a double print without ".0".
    if (value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0)
        return static_cast<std::int64_t>(value);
    return value;
}

} // namespace detail

Uuid Coder<Uuid>::decode(const Json &j) const
{
    if (!j.is_string())
        wrongType(j, "string");
    if (auto u = Uuid::parse(j.get_ref<const std::string &>()))
        return *u;
    throw DecodeError({}, "not a UUID");
}

Instant IsoInstantCoder::decode(const Json &j) const
{
    if (!j.is_string())
        wrongType(j, "string");
    if (auto i = Instant::parseIso8601(j.get_ref<const std::string &>()))
        return *i;
    throw DecodeError({}, "not an ISO 8601 date");
}

Json IsoInstantCoder::encode(const Instant &v) const { return v.iso8601(fractional); }

namespace {

// The parser's own text quotes what it read last ("last read: '…'", "number
// overflow parsing '…'"): a cut answer would put part of a token there. Only
// the position and the reason are kept.
std::string withoutInput(const Json::exception &e)
{
    std::string text = e.what();
    // The two kinds of message need different cuts. A syntax error may quote the tokens it
    // expected, so cutting at the first quote would lose the reason. The others are cut at the
    // quote: "number overflow parsing '1e999'" ends after "parsing".
    const bool syntax = dynamic_cast<const Json::parse_error *>(&e) != nullptr;
    const auto cut = syntax ? text.find("; last read:") : text.find('\'');
    if (cut != std::string::npos)
        text.erase(cut);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

Json parse(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &e) {
        throw DecodeError({}, "invalid JSON: " + withoutInput(e));
    }
}

std::string dump(const Json &j)
{
    // Strings that are not valid UTF-8 are written with replacement characters
    // rather than failing the whole document.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace taldo::core::json
