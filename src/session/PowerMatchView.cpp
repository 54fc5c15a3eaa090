#include "session/PowerMatchView.h"

#include "core/support/Text.h"


namespace taldo::session {

std::string PowerMatchView::label() const
{
    if (state == MatchState::fallback)
        return "Power Match: medidor sin datos \u00B7 ERG del revavez";
    const std::string meterPart = meter ? " \u00B7 " + std::string(core::text::prefixCodePoints(*meter, 16)) : "";
    if (state == MatchState::off)
        return "Power Match" + meterPart;
    const char *sign = offsetW > 0 ? "+" : offsetW == 0 ? "\u00B1" : "\u2212";
    // The magnitude of the most negative offset is one past the largest positive one.
    const auto magnitude = offsetW < 0 ? static_cast<std::uint64_t>(-(offsetW + 1)) + 1 : static_cast<std::uint64_t>(offsetW);
    return "Power Match" + meterPart + " \u00B7 " + sign + std::to_string(magnitude) + " W";
}

} // namespace taldo::session
