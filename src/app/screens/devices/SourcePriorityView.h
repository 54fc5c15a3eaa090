#pragma once

#include "app/support/PowerSourceSetting.h"

#include <string_view>

namespace taldo::app {

// "Prioridad de potencia": whether recorded power comes first from the
// trainer or from the power meter.
struct SourcePriorityView {
    SourcePriorityView() = delete;

    static constexpr std::string_view title = "Prioridad de potencia";
    static constexpr std::string_view pickerTitle = "Fuente de potencia";
    // The text under the picker for the selected priority.
    static std::string_view explanation(PowerSourceSetting selection);
};

} // namespace taldo::app
