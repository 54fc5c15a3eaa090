#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Another activity the server holds as a duplicate of this one.
struct Duplicate {
    std::string id;
    std::string source;

    static constexpr std::string_view schemaName = "Duplicate";

    template <class Self = Duplicate>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id), field("source", &Self::source)};
    }

    friend bool operator==(const Duplicate &, const Duplicate &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Duplicate);
