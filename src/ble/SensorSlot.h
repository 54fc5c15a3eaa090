#pragma once

#include "ble/SensorKind.h"
#include "core/support/Record.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::ble {

// One place a device can occupy: a kind and an index from 1. Written as the
// kind for index 1 ("power") and as kind, "_" and index otherwise ("power_2").
// Ordered by kind in declaration order, then by index.
struct SensorSlot {
    // The highest index handed out by next() and accepted by fromId().
    static constexpr std::int64_t maxPerKind = 6;

    SensorKind kind = SensorKind::trainer;
    std::int64_t index = 1;

    constexpr SensorSlot() = default;
    // An index below 1 is stored as 1.
    constexpr SensorSlot(SensorKind k, std::int64_t i) : kind(k), index(i < 1 ? 1 : i) {}

    static const SensorSlot trainer;
    static const SensorSlot heart_rate;
    static const SensorSlot power;
    static const SensorSlot cadence;
    static const SensorSlot core_temp;
    static const SensorSlot room_temp;

    // Only heart-rate straps and power meters get more than one slot.
    static constexpr bool isMulti(SensorKind k) { return k == SensorKind::heart_rate || k == SensorKind::power; }

    std::string id() const;
    std::string description() const { return id(); }

    // The slot a text names; also reads the old names of the second
    // heart-rate slot ("heart_rate2", "heart_rate_alt").
    static std::optional<SensorSlot> fromId(std::string_view text);
    // The slot a newly chosen device of `kind` gets, or nothing when every
    // slot of that kind is taken.
    static std::optional<SensorSlot> next(SensorKind kind, const std::vector<SensorSlot> &taken);

    friend constexpr bool operator==(const SensorSlot &, const SensorSlot &) = default;
    friend constexpr auto operator<=>(const SensorSlot &, const SensorSlot &) = default;
};

inline constexpr SensorSlot SensorSlot::trainer{SensorKind::trainer, 1};
inline constexpr SensorSlot SensorSlot::heart_rate{SensorKind::heart_rate, 1};
inline constexpr SensorSlot SensorSlot::power{SensorKind::power, 1};
inline constexpr SensorSlot SensorSlot::cadence{SensorKind::cadence, 1};
inline constexpr SensorSlot SensorSlot::core_temp{SensorKind::core_temp, 1};
inline constexpr SensorSlot SensorSlot::room_temp{SensorKind::room_temp, 1};

} // namespace taldo::ble

template <>
struct std::hash<taldo::ble::SensorSlot> {
    std::size_t operator()(const taldo::ble::SensorSlot &slot) const noexcept
    {
        return std::hash<std::int64_t>{}(static_cast<std::int64_t>(slot.kind) * 1000003 + slot.index);
    }
};

namespace taldo::core::json {

// A slot is the JSON string of its id. A slot whose id would not read back
// (an index above the highest) is refused rather than written.
template <>
struct Coder<ble::SensorSlot> {
    static constexpr std::string_view kind = "string";
    ble::SensorSlot decode(const Json &j) const;
    Json encode(const ble::SensorSlot &slot) const;
};

} // namespace taldo::core::json
