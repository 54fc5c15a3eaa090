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
    Pause decode(const Json &j) const
    {
        if (!j.is_array())
            wrongType(j, "array");
        if (j.size() < 2)
            throw DecodeError({}, "a pause needs two times, found " + std::to_string(j.size()));
        Pause out;
        try {
            out.stop = Coder<std::int64_t>{}.decode(j[0]);
        } catch (const DecodeError &e) {
            throw e.within("[0]");
        }
        try {
            out.start = Coder<std::int64_t>{}.decode(j[1]);
        } catch (const DecodeError &e) {
            throw e.within("[1]");
        }
        return out;
    }
    Json encode(const Pause &p) const { return Json::array({p.stop, p.start}); }
};
} // namespace json

} // namespace taldo::core
