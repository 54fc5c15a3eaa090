/*
 * Copies shortcutTable into an owning map; emplace would drop a row repeating a raw value.
 */
#include "app/support/ShortcutAction.h"

namespace taldo::app {

std::map<std::string, std::string> defaultShortcuts()
{
    std::map<std::string, std::string> out;
    for (const auto &entry : shortcutTable)
        out.emplace(entry.rawValue, entry.defaultKey);
    return out;
}

} // namespace taldo::app
