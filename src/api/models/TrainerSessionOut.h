/*
 * Describes a planned session and, through the nested TrainerDoneOut, what became of it. The
 * planned figures sit on this record and the done ones inside `done`, so the two can be held side
 * by side.
 */
#pragma once

#include "api/models/TrainerDoneOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One planned session offered to the trainer, with its done state.
struct TrainerSessionOut {
    std::string date;
    std::optional<TrainerDoneOut> done = std::nullopt;
    // Kept apart from the `activity_id` inside `done`; nothing here makes the two agree or
    // requires both to be set.
    std::optional<std::string> done_activity_id = std::nullopt;
    // Not to be mixed up with `done->duration_s`, a separate optional that can be read only when
    // `done` is set.
    std::optional<double> duration_s = std::nullopt;
    std::string id;
    bool key = false;
    std::optional<std::string> name = std::nullopt;
    std::string source;
    bool structured = false;
    std::optional<double> target_tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerSessionOut";

    template <class Self = TrainerSessionOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date), field("done", &Self::done),
                          field("done_activity_id", &Self::done_activity_id),
                          field("duration_s", &Self::duration_s),
                          field("id", &Self::id), field("key", &Self::key),
                          field("name", &Self::name), field("source", &Self::source),
                          field("structured", &Self::structured),
                          field("target_tss", &Self::target_tss)};
    }

    // Compares `done` in depth, so a session changes as soon as its done state appears or any
    // figure in it does.
    friend bool operator==(const TrainerSessionOut &, const TrainerSessionOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerSessionOut);
