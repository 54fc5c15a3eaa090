#pragma once

// JSON coders the stored records share beyond the record coding layer's own.

#include "core/support/Record.h"

#include <cstdint>
#include <vector>

namespace taldo::store {

// Bytes inside JSON are base64 text.
struct Base64Coder {
    static constexpr std::string_view kind = "string";
    std::vector<std::uint8_t> decode(const core::json::Json &j) const;
    core::json::Json encode(const std::vector<std::uint8_t> &v) const;
};

} // namespace taldo::store
