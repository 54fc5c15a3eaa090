#include "core/structure/LibraryWorkout.h"
#include "core/support/RecordCoding.h"

#include "core/structure/LibraryWorkoutFile.h"

#include <tuple>
#include <utility>

namespace taldo::core {

namespace {

constexpr std::array<const char *, 2> kDateKeys{"created_at", "updated_at"};

// Whole-second ISO 8601 only: a fraction of a second is refused, as the
// exported file never carries one.
struct FileDateCoder {
    [[maybe_unused]] static constexpr std::string_view kind = "string";
    Instant decode(const json::Json &j) const
    {
        if (!j.is_string())
            json::wrongType(j, "string");
        const auto &text = j.get_ref<const std::string &>();
        const auto instant = text.find('.') == std::string::npos ? Instant::parseIso8601(text) : std::nullopt;
        if (!instant)
            throw json::DecodeError({}, "not an ISO 8601 date with whole seconds");
        return *instant;
    }
};

// The dates are the record's last two fields.
constexpr std::size_t undatedFields = std::tuple_size_v<decltype(LibraryWorkout::fields())> - 2;

template <std::size_t... I>
auto fileFields(std::index_sequence<I...>)
{
    const auto database = LibraryWorkout::fields();
    return std::tuple{std::get<I>(database)...,
                      json::field("created_at", &LibraryWorkout::created_at, FileDateCoder{}),
                      json::field("updated_at", &LibraryWorkout::updated_at, FileDateCoder{})};
}

// The exported file's form of the record: the database form's fields, the
// dates read as the file writes them.
struct FileForm : LibraryWorkout {
    static auto fields() { return fileFields(std::make_index_sequence<undatedFields>{}); }
};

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
    return LibraryWorkoutFile::decode(json::parse(text));
}

LibraryWorkout LibraryWorkoutFile::decode(const json::Json &document)
{
    return json::decode<FileForm>(document);
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::LibraryWorkout);
