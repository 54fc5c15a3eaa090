/*
 * Sums up how a planned session was done, as texts, a flag and optional figures. TrainerSessionOut
 * nests it in its optional `done`, where an empty optional stands for no done state.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The done state of a planned session. The outbox worker also builds one after
// uploading a ride made for a planned session.
struct TrainerDoneOut {
    std::string activity_id;
    std::optional<std::string> basis = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    std::optional<double> np_w = std::nullopt;
    bool on_trainer = false;
    // Stored as given: this record does not derive it from `np_w` and `target_np_w`, so code that
    // changes one of them must set the others itself.
    std::optional<double> pct = std::nullopt;
    std::string source;
    std::string status;
    std::optional<double> target_np_w = std::nullopt;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerDoneOut";

    template <class Self = TrainerDoneOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("basis", &Self::basis),
                          field("duration_s", &Self::duration_s),
                          field("np_w", &Self::np_w),
                          field("on_trainer", &Self::on_trainer), field("pct", &Self::pct),
                          field("source", &Self::source), field("status", &Self::status),
                          field("target_np_w", &Self::target_np_w),
                          field("tss", &Self::tss)};
    }

    // Two records with the same missing figures are equal there, since two empty optionals compare
    // equal. A figure that is NaN makes a record unequal even to its own copy.
    friend bool operator==(const TrainerDoneOut &, const TrainerDoneOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerDoneOut);
