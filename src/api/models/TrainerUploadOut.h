#pragma once

#include "api/models/ActivityDetail.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The answer to a ride upload: the activity the server made of the FIT file and the
// identifiers it linked to it. The outbox worker reads activity.id.
struct TrainerUploadOut {
    ActivityDetail activity;
    std::optional<std::string> library_id = std::nullopt;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerUploadOut";

    template <class Self = TrainerUploadOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity", &Self::activity),
                          field("library_id", &Self::library_id),
                          field("planned_id", &Self::planned_id),
                          field("protocol_id", &Self::protocol_id)};
    }

    friend bool operator==(const TrainerUploadOut &, const TrainerUploadOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerUploadOut);
