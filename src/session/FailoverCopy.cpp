/*
 * Turns source switches into short Spanish texts, either one switch at a time or a whole batch in
 * one line. Both paths build on the same two pieces: the metric with its new source, and the cause
 * of a loss. The caller supplies the word for each source id.
 */
#include "session/FailoverCopy.h"

#include "session/Wording.h"

#include <algorithm>
#include <utility>

namespace taldo::session {

namespace {


bool isLoss(Reason reason) { return reason == Reason::stale || reason == Reason::disconnected; }

// Any reason but stale reads as disconnected, so callers check isLoss first.
std::string cause(const Switch &s, const FailoverCopy::SourceWord &name)
{
    return (s.from ? name(*s.from) : std::string("fuente")) +
           (s.reason == Reason::stale ? " sin datos" : " desconectado");
}

std::string item(const Switch &s, const FailoverCopy::SourceWord &name)
{
    return std::string(FailoverCopy::metricLabel(s.metric)) + ": " + (s.to ? name(*s.to) : std::string("sin fuente"));
}

} // namespace

std::string_view FailoverCopy::metricLabel(Metric metric)
{
    switch (metric) {
    case Metric::power: return "Potencia";
    case Metric::cadence: return "Cadencia";
    case Metric::hr: return "FC";
    case Metric::speed: break;
    }
    return "Velocidad";
}

std::optional<std::string> FailoverCopy::switchText(const Switch &s, const SourceWord &name)
{
    // Losses come before the test for a missing target, so that losing the last source still gives
    // a text, ending in "sin fuente" before the cause.
    if (isLoss(s.reason))
        return item(s, name) + " (" + cause(s, name) + ")";
    if (!s.to)
        return std::nullopt;
    switch (s.reason) {
    case Reason::recovered: return item(s, name) + " de nuevo";
    case Reason::added: return item(s, name);
    case Reason::preference: return item(s, name) + " (tu orden)";
    default: return std::nullopt;
    }
}

std::optional<std::string> FailoverCopy::switchesText(const std::vector<Switch> &switches, const SourceWord &name)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    std::vector<std::string> lines;
    for (const auto &s : switches) {
        if (s.metric == Metric::speed)
            continue;
        // Power and cadence both moving from A to B on stale data share the key "A sin datos",
        // with the items "Potencia: B" and "Cadencia: B". The key is the text, not the id, so a
        // stale and a disconnected loss of one source form two groups.
        if (isLoss(s.reason) && s.from) {
            auto key = cause(s, name);
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == key; });
            // insert returns the new element's position, which stays valid even if the vector
            // reallocated.
            if (group == groups.end())
                group = groups.insert(groups.end(), {std::move(key), {}});
            group->second.push_back(item(s, name));
        } else if (auto text = switchText(s, name)) {
            lines.push_back(std::move(*text));
        }
    }
    // Each group goes to the front: the group met last stands first.
    for (const auto &[key, items] : groups)
        lines.insert(lines.begin(), joined(items, kSeparator) + " (" + key + ")");
    if (lines.empty())
        return std::nullopt;
    return joined(lines, kSeparator);
}

} // namespace taldo::session
