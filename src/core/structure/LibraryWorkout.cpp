#include "core/structure/LibraryWorkout.h"
#include "core/support/RecordCoding.h"

namespace taldo::core {

namespace {

constexpr std::array<const char *, 2> kDateKeys{"created_at", "updated_at"};

// Whole-second ISO 8601 only: a fraction of a second is refused, as the
// exported file never carries one.
Instant readFileDate(const json::Json &j, const char *key)
{
    if (!j.is_string())
        throw json::DecodeError(key, "expected string, found " + json::typeName(j));
    const auto &text = j.get_ref<const std::string &>();
    const auto instant = text.find('.') == std::string::npos ? Instant::parseIso8601(text) : std::nullopt;
    if (!instant)
        throw json::DecodeError(key, "not an ISO 8601 date with whole seconds");
    return *instant;
}

} // namespace

std::string LibraryWorkout::databaseJson() const
{
    return json::encodeText(*this);
}

LibraryWorkout LibraryWorkout::fromDatabaseJson(std::string_view text)
{
    return json::decodeText<LibraryWorkout>(text);
}

std::string LibraryWorkout::fileJson() const
{
    json::Json j = json::encode(*this);
    for (const char *key : kDateKeys) {
        const Instant at{j[key].get<double>()};
        j[key] = at.iso8601(false);
    }
    const std::string pretty = j.dump(2, ' ', false, json::Json::error_handler_t::replace);
    // "/" occurs only inside strings in JSON text, so escaping every one is safe.
    std::string out;
    out.reserve(pretty.size());
    for (const char c : pretty) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

LibraryWorkout LibraryWorkout::fromFileJson(std::string_view text)
{
    json::Json j = json::parse(text);
    if (!j.is_object())
        json::wrongType(j, "object");
    Instant dates[2];
    for (std::size_t i = 0; i < kDateKeys.size(); ++i) {
        const auto it = j.find(kDateKeys[i]);
        if (it == j.end() || it->is_null())
            throw json::DecodeError(kDateKeys[i], it == j.end() ? "missing required key" : "null for a required key");
        dates[i] = readFileDate(*it, kDateKeys[i]);
        *it = 0;
    }
    auto out = json::decode<LibraryWorkout>(j);
    out.created_at = dates[0];
    out.updated_at = dates[1];
    return out;
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::LibraryWorkout);
