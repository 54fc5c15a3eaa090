/*
 * Holds a personal-record value with its unit, date and origin, and embeds the activity and the
 * declaration as two separate optionals. The type itself allows both, one or neither to be set, so
 * readers have to test the two separately.
 */
#pragma once

#include "api/models/RecordActivityRef.h"
#include "api/models/RecordDeclaredRef.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A personal-record mark, with the activity and the declaration it may refer to.
struct RecordMark {
    std::optional<RecordActivityRef> activity = std::nullopt;
    std::string date;
    std::optional<RecordDeclaredRef> declared = std::nullopt;
    std::string origin;
    // The pace and its unit are separate optionals, so the type allows one without the other;
    // nothing here converts between pace_s, speed_kmh and value.
    std::optional<double> pace_s = std::nullopt;
    std::optional<std::string> pace_unit = std::nullopt;
    std::optional<double> speed_kmh = std::nullopt;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "RecordMark";

    template <class Self = RecordMark>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity", &Self::activity), field("date", &Self::date),
                          field("declared", &Self::declared), field("origin", &Self::origin),
                          field("pace_s", &Self::pace_s), field("pace_unit", &Self::pace_unit),
                          field("speed_kmh", &Self::speed_kmh), field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    // The defaulted comparison takes in a new member by itself, while fields() has to be extended
    // by hand.
    friend bool operator==(const RecordMark &, const RecordMark &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::RecordMark);
