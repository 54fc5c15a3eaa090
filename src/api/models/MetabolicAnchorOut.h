/*
 * Pairs the FTP behind an anchored fit with the fitted values in one plain record, which
 * MetabolicProfileOut holds as an optional because a profile can come without an anchor.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// How a fit was anchored to the athlete's FTP.
struct MetabolicAnchorOut {
    double fitted_map_w = 0;
    double fitted_threshold_w = 0;
    double fitted_vlamax = 0;
    double fitted_vo2max = 0;
    std::string ftp_from;
    std::string ftp_origin;
    // The one member here that can be absent; nullopt and an empty string are different states and
    // compare unequal.
    std::optional<std::string> ftp_source = std::nullopt;
    double ftp_w = 0;

    static constexpr std::string_view schemaName = "MetabolicAnchorOut";

    // As a template, the body and its deduced return type are worked out only when something uses
    // fields().
    template <class Self = MetabolicAnchorOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("fitted_map_w", &Self::fitted_map_w),
                          field("fitted_threshold_w", &Self::fitted_threshold_w),
                          field("fitted_vlamax", &Self::fitted_vlamax),
                          field("fitted_vo2max", &Self::fitted_vo2max),
                          field("ftp_from", &Self::ftp_from),
                          field("ftp_origin", &Self::ftp_origin),
                          field("ftp_source", &Self::ftp_source),
                          field("ftp_w", &Self::ftp_w)};
    }

    friend bool operator==(const MetabolicAnchorOut &, const MetabolicAnchorOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicAnchorOut);
