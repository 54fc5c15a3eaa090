#pragma once

#include <string_view>

namespace taldo::sync {

// The marker of the sync module.
struct TrainerSyncModule {
    TrainerSyncModule() = delete;
    static constexpr std::string_view name = "TrainerSync";
};

} // namespace taldo::sync
