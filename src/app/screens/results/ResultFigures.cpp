/*
 * Turns optional numbers into optional texts and collects stored problem texts by key, for the
 * result views to share.
 */
#include "app/screens/results/ResultFigures.h"

#include "app/support/WholeNumber.h"
#include "core/support/Text.h"

#include <cmath>

namespace taldo::app::figures {

std::optional<std::string> whole(std::optional<double> value)
{
    // Presence is tested first, since reading an empty optional is undefined.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return wholeNumber(*value);
}

std::optional<std::string> fixed(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return core::text::fixed(*value, decimals);
}

std::string orDash(const std::optional<std::string> &text) { return text.value_or("—"); }

std::vector<std::string> problems(const std::map<std::string, std::string> &byKey,
                                  std::initializer_list<std::string_view> keys)
{
    std::vector<std::string> out;
    // A key without a stored text is skipped, so the result can be shorter than the key list, or
    // empty.
    for (auto key : keys)
        if (auto found = byKey.find(std::string(key)); found != byKey.end())
            out.push_back(found->second);
    return out;
}

} // namespace taldo::app::figures
