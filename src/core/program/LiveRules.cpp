/*
 * Converts the rules to and from a plain map and repairs non-finite values. Each conversion walks
 * the tuple from fields(), so a rule added to that table is covered here without further change.
 */
#include "core/program/LiveRules.h"

#include <cmath>
#include "core/support/RecordCoding.h"

namespace taldo::core {

const LiveRules &LiveRules::defaults()
{
    static const LiveRules rules{};
    return rules;
}

LiveRules LiveRules::fromDictionary(const std::map<std::string, double> &map)
{
    LiveRules out = defaults();
    // The loop runs over the table and not the map, which is why unknown keys drop out.
    std::apply(
        [&](const auto &...f) {
            (
                [&] {
                    const auto it = map.find(std::string(f.key));
                    if (it != map.end() && std::isfinite(it->second))
                        out.*(f.member) = it->second;
                }(),
                ...);
        },
        fields());
    return out;
}

std::map<std::string, double> LiveRules::dictionary() const
{
    std::map<std::string, double> out;
    std::apply([&](const auto &...f) { (out.emplace(std::string(f.key), this->*(f.member)), ...); }, fields());
    return out;
}

LiveRules LiveRules::finiteOrDefault() const
{
    LiveRules out = *this;
    // Both arms are made void because the conditional operator needs matching types.
    std::apply(
        [&](const auto &...f) {
            ((std::isfinite(out.*(f.member)) ? void() : void(out.*(f.member) = defaults().*(f.member))), ...);
        },
        fields());
    return out;
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::LiveRules);
