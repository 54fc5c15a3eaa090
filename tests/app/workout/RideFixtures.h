/*
 * Builds a sensor view in one call for the ride tests. Slot and status are required; the name
 * defaults to empty and the other values to nullopt. Fields not set here keep the defaults of
 * SensorView.
 */
#pragma once

#include "session/SensorView.h"

#include <optional>
#include <string>

namespace taldo::app::testing {

// A sensor view with the fields these tests read.
inline session::SensorView view(ble::SensorSlot slot, ble::DeviceStatus status, std::string name = {},
                                std::optional<std::int64_t> battery = std::nullopt,
                                std::optional<std::string> model = std::nullopt,
                                std::optional<ble::CadenceRoute> route = std::nullopt)
{
    session::SensorView v;
    v.slot = slot;
    v.status = status;
    v.name = std::move(name);
    v.battery = battery;
    v.model = std::move(model);
    v.cadenceRoute = route;
    return v;
}

} // namespace taldo::app::testing
