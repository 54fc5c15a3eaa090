#pragma once

// Splits a FIT file into its data messages with the container reader, so
// tests can look at field values by number.

#include "core/fit/FitContainer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::core::testing {

struct FitMessage {
    std::int64_t global = 0;
    std::vector<std::int64_t> order;                          // field numbers in definition order
    std::map<std::int64_t, std::vector<std::uint8_t>> fields; // by number
    std::vector<std::uint8_t> dev;                            // developer bytes

    bool has(std::int64_t num) const { return fields.contains(num); }
    // The unsigned value of a field; nothing when invalid or missing.
    std::optional<std::uint32_t> u(std::int64_t num) const
    {
        const auto it = fields.find(num);
        if (it == fields.end())
            return std::nullopt;
        return FitContainer::unsigned_(it->second, false);
    }
    std::string text(std::int64_t num) const
    {
        const auto &b = fields.at(num);
        std::string s(b.begin(), b.end());
        return s.substr(0, s.find('\0'));
    }
};

inline std::vector<FitMessage> fitMessages(const std::vector<std::uint8_t> &file)
{
    std::vector<FitMessage> out;
    FitContainer::forEach(file, [&](const FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
        FitMessage m;
        m.global = def.global;
        std::size_t offset = 0;
        for (const auto &f : def.fields) {
            const auto size = static_cast<std::size_t>(f.size);
            m.order.push_back(f.num);
            auto chunk = bytes.subspan(offset, size);
            m.fields[f.num] = std::vector<std::uint8_t>(chunk.begin(), chunk.end());
            offset += size;
        }
        m.dev.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
        out.push_back(std::move(m));
    });
    return out;
}

inline std::vector<FitMessage> only(const std::vector<FitMessage> &all, std::int64_t global)
{
    std::vector<FitMessage> out;
    for (const auto &m : all)
        if (m.global == global)
            out.push_back(m);
    return out;
}

} // namespace taldo::core::testing
