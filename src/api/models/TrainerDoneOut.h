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
    std::optional<double> pct = std::nullopt;
    std::string source;
    std::string status;
    std::optional<double> target_np_w = std::nullopt;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerDoneOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &TrainerDoneOut::activity_id),
                          field("basis", &TrainerDoneOut::basis),
                          field("duration_s", &TrainerDoneOut::duration_s),
                          field("np_w", &TrainerDoneOut::np_w),
                          field("on_trainer", &TrainerDoneOut::on_trainer), field("pct", &TrainerDoneOut::pct),
                          field("source", &TrainerDoneOut::source), field("status", &TrainerDoneOut::status),
                          field("target_np_w", &TrainerDoneOut::target_np_w),
                          field("tss", &TrainerDoneOut::tss)};
    }

    friend bool operator==(const TrainerDoneOut &, const TrainerDoneOut &) = default;
};

} // namespace taldo::api
