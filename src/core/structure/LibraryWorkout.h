#pragma once

// A workout of the athlete's library, and what the file importers return.
//
// The record has two JSON writers that differ only in dates and layout:
// - the database row: dates as seconds since 2001-01-01 (numbers with their
//   fraction), compact, sorted keys, "/" not escaped;
// - the exported file: dates as ISO 8601 UTC text with whole seconds,
//   pretty-printed, sorted keys, "/" escaped as "\/".
// Each reads back only with its own date rule.

#include "core/structure/LocalStructure.h"
#include "core/support/Instant.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::core {

enum class WorkoutOrigin { built, zwo, mrc, erg, fit, taldo };
constexpr auto enumNames(WorkoutOrigin)
{
    using P = std::pair<WorkoutOrigin, std::string_view>;
    return std::array{P{WorkoutOrigin::built, "built"}, P{WorkoutOrigin::zwo, "zwo"}, P{WorkoutOrigin::mrc, "mrc"},
                      P{WorkoutOrigin::erg, "erg"},     P{WorkoutOrigin::fit, "fit"}, P{WorkoutOrigin::taldo, "taldo"}};
}

struct LibraryWorkout {
    Uuid id{};
    std::string name{};
    std::string description{};
    std::string sport{};
    LocalStructure structure{};
    // 0 until first saved; each save stores the previous revision plus one.
    std::int64_t revision = 0;
    std::optional<std::string> folder{};
    std::vector<std::string> tags{};
    WorkoutOrigin origin = WorkoutOrigin::built;
    Instant created_at{};
    Instant updated_at{};

    // Database form: numeric dates.
    template <class Self = LibraryWorkout>
    static auto fields()
    {
        return std::tuple{json::field("id", &Self::id),
                          json::field("name", &Self::name),
                          json::field("description", &Self::description),
                          json::field("sport", &Self::sport),
                          json::field("structure", &Self::structure),
                          json::field("revision", &Self::revision),
                          json::field("folder", &Self::folder),
                          json::field("tags", &Self::tags),
                          json::field("origin", &Self::origin),
                          json::field("created_at", &Self::created_at),
                          json::field("updated_at", &Self::updated_at)};
    }

    // The content of the database row; throws json::EncodeError for a non-finite number.
    std::string databaseJson() const;
    // Throws json::DecodeError.
    static LibraryWorkout fromDatabaseJson(std::string_view text);

    // The exported workout file (dates lose their fraction of a second).
    std::string fileJson() const;
    // Throws json::DecodeError; dates must be ISO 8601 text without a fraction.
    static LibraryWorkout fromFileJson(std::string_view text);

    friend bool operator==(const LibraryWorkout &, const LibraryWorkout &) = default;
};

// A workout read from a file, already validated, before it joins the library.
struct ImportedWorkout {
    std::string name{};
    std::string description{};
    LocalStructure structure{};
    WorkoutOrigin origin = WorkoutOrigin::built;

    friend bool operator==(const ImportedWorkout &, const ImportedWorkout &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::LibraryWorkout);
