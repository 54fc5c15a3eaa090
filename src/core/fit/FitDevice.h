#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>

namespace taldo::core {

// One device that took part in a ride; `kind` is the source identifier of
// the slot it served.
struct FitDevice {
    std::string name;
    std::string kind;
    std::optional<std::string> manufacturer;
    std::optional<std::string> model;

    // The name the device is shown under in an activity file: the trimmed
    // model, prefixed with the manufacturer unless the model already starts
    // with it (ignoring case); the name when there is no model.
    std::string label() const;

    template <class Self = FitDevice>
    static auto fields()
    {
        return std::tuple{json::field("name", &Self::name), json::field("kind", &Self::kind),
                          json::field("manufacturer", &Self::manufacturer),
                          json::field("model", &Self::model)};
    }
    friend bool operator==(const FitDevice &, const FitDevice &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::FitDevice);
