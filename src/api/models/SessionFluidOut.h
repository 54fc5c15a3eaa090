/*
 * Holds one session's fluid figures as a plain value and pairs its members with JSON keys in a
 * static table. The figures are optionals, so each can be missing on its own, whereas `href`,
 * `origin`, `reason`, `source` and `temp_source` are plain strings that start empty.
 * SessionFuelOut nests this record in its optional `fluid`.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The drink, sodium and sweat advice of one session.
struct SessionFluidOut {
    // Missing and zero stay distinct: an empty optional does not compare equal to one that holds
    // 0.
    std::optional<std::int64_t> drink_ml = std::nullopt;
    std::optional<std::int64_t> drink_ml_h = std::nullopt;
    std::optional<double> end_bm_loss_pct = std::nullopt;
    std::string href;
    std::optional<double> loss_l = std::nullopt;
    std::optional<std::string> model_text = std::nullopt;
    std::string origin;
    std::string reason;
    std::optional<std::int64_t> rehydrate_ml = std::nullopt;
    std::optional<std::int64_t> sodium_loss_mg_h = std::nullopt;
    std::optional<std::int64_t> sodium_mg_h = std::nullopt;
    std::string source;
    std::optional<double> sweat_l_h = std::nullopt;
    std::optional<double> temp_c = std::nullopt;
    std::string temp_source;

    static constexpr std::string_view schemaName = "SessionFluidOut";

    // Uses member pointers, so no instance is needed to read the table. A member added above must
    // also be added here by hand, since nothing else links it to a key.
    template <class Self = SessionFluidOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("drink_ml", &Self::drink_ml),
                          field("drink_ml_h", &Self::drink_ml_h),
                          field("end_bm_loss_pct", &Self::end_bm_loss_pct),
                          field("href", &Self::href), field("loss_l", &Self::loss_l),
                          field("model_text", &Self::model_text),
                          field("origin", &Self::origin), field("reason", &Self::reason),
                          field("rehydrate_ml", &Self::rehydrate_ml),
                          field("sodium_loss_mg_h", &Self::sodium_loss_mg_h),
                          field("sodium_mg_h", &Self::sodium_mg_h),
                          field("source", &Self::source),
                          field("sweat_l_h", &Self::sweat_l_h),
                          field("temp_c", &Self::temp_c),
                          field("temp_source", &Self::temp_source)};
    }

    // Compares the doubles exactly, without a tolerance.
    friend bool operator==(const SessionFluidOut &, const SessionFluidOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::SessionFluidOut);
