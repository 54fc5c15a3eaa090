#pragma once

#include "core/support/Record.h"

#include <cstdint>

namespace taldo::core {

// One pause of the ride clock, in milliseconds since the Unix epoch.
// Its JSON is the array [stop, start], not an object.
struct Pause {
    std::int64_t stop = 0;
    std::int64_t start = 0;
    friend bool operator==(const Pause &, const Pause &) = default;
};

namespace json {
// Elements after the second are ignored.
template <>
struct Coder<Pause> {
    static constexpr std::string_view kind = "array";
    Pause decode(const Json &j) const;
    Json encode(const Pause &p) const;
};
} // namespace json

} // namespace taldo::core
