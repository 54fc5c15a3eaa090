#pragma once

#include "ble/CadenceRoute.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/UndeclaredCadence.h"
#include "core/support/Record.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace taldo::ble {

// What one device can do and how it has to be driven. Stored as JSON inside
// each remembered device, so what was learned survives a restart.
struct Capabilities {
    // The one quirk the system knows: the trainer takes Set Target Resistance
    // only in its one-byte form.
    static constexpr std::string_view resistanceUInt8 = "resistance_uint8";

    bool erg = false;
    bool resistance = false;
    bool simulation = false;
    bool spinDown = false;
    bool cadence = false;
    bool power = false;
    bool heartRate = false;
    std::optional<core::blecodec::ValueRange> powerRange{};
    std::optional<core::blecodec::ValueRange> resistanceRange{};
    std::optional<std::string> manufacturer{};
    std::optional<std::string> model{};
    std::set<std::string> quirks{};
    std::optional<CadenceRoute> cadenceRoute{};
    std::optional<core::blecodec::HiddenField> hiddenCadence{};

    template <class Self = Capabilities>
    static auto fields()
    {
        using core::json::field;
        using C = Self;
        return std::tuple{field("erg", &C::erg),
                          field("resistance", &C::resistance),
                          field("simulation", &C::simulation),
                          field("spinDown", &C::spinDown),
                          field("cadence", &C::cadence),
                          field("power", &C::power),
                          field("heartRate", &C::heartRate),
                          field("powerRange", &C::powerRange),
                          field("resistanceRange", &C::resistanceRange),
                          field("manufacturer", &C::manufacturer),
                          field("model", &C::model),
                          field("quirks", &C::quirks, std::set<std::string>{}),
                          field("cadenceRoute", &C::cadenceRoute),
                          field("hiddenCadence", &C::hiddenCadence)};
    }
    friend bool operator==(const Capabilities &, const Capabilities &) = default;
};

} // namespace taldo::ble

TALDO_COMPILED_RECORD(taldo::ble::Capabilities);
