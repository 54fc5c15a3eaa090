#pragma once

#include "ble/SensorSlot.h"
#include "core/support/Record.h"

#include <optional>
#include <tuple>

namespace taldo::session {

// The slots the athlete chose as primary power and heart-rate sources.
struct Primary {
    std::optional<ble::SensorSlot> power{};
    std::optional<ble::SensorSlot> hr{};

    static const Primary none;

    template <class Self = Primary>
    static auto fields()
    {
        return std::tuple{core::json::field("power", &Self::power), core::json::field("hr", &Self::hr)};
    }
    friend bool operator==(const Primary &, const Primary &) = default;
};

inline constexpr Primary Primary::none{};

} // namespace taldo::session

TALDO_COMPILED_RECORD(taldo::session::Primary);
