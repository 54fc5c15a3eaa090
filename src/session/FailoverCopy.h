#pragma once

#include "session/Failover.h"
#include "session/Metric.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::session {

// The Spanish toast texts of failover switches.
struct FailoverCopy {
    FailoverCopy() = delete;

    // The word that names a source id in the interface.
    using SourceWord = std::function<std::string(const std::string &id)>;

    // "Potencia", "Cadencia", "FC", "Velocidad".
    static std::string_view metricLabel(Metric metric);

    // The text of one switch; none for a first source or a loss without cause.
    static std::optional<std::string> switchText(const Switch &s, const SourceWord &name);
    // One tick's switches in one text: the switches that share a lost source
    // are grouped behind it (the group met last stands first), then the others.
    // Speed switches say nothing.
    static std::optional<std::string> switchesText(const std::vector<Switch> &switches, const SourceWord &name);
};

} // namespace taldo::session
