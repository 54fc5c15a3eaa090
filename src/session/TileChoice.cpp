/*
 * Converts a tile choice to and from text; "split" is tested before the slot ids, so that word
 * cannot select a slot.
 */
#include "session/TileChoice.h"

namespace taldo::session {

std::string TileChoice::text() const { return source ? source->id() : std::string("split"); }

std::optional<TileChoice> TileChoice::parse(std::string_view text)
{
    if (text == "split")
        return split();
    if (const auto slot = ble::SensorSlot::fromId(text))
        return of(*slot);
    return std::nullopt;
}

} // namespace taldo::session
