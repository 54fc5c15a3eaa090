#pragma once

#include <string_view>

namespace taldo::api {

// The marker of the API module.
struct TaldoAPIModule {
    TaldoAPIModule() = delete;
    static constexpr std::string_view name = "TaldoAPI";
};

} // namespace taldo::api
