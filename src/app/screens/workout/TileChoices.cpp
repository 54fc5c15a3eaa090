/*
 * Turns the stored text entries into typed choices and picks the choice that follows a tap,
 * keeping no state of its own.
 */
#include "app/screens/workout/TileChoices.h"

#include "session/TileSources.h"

namespace taldo::app {

TileChoices::Map TileChoices::seed(const std::map<std::string, std::string> &stored)
{
    Map out;
    for (const auto &[key, value] : stored) {
        // Key and value must both parse: one bad half drops this entry alone and the others still
        // load.
        const auto channel = core::parseEnum<session::Channel>(key);
        const auto choice = session::TileChoice::parse(value);
        if (channel && choice)
            out.emplace(*channel, *choice);
    }
    return out;
}

std::optional<session::TileChoice> TileChoices::next(session::Channel channel, const session::Snapshot &snapshot,
                                                     const Map &choices)
{
    // A channel absent from the snapshot counts as having no sources, and one without a choice is
    // passed as nullopt.
    static const std::vector<session::SourceValue> none;
    const auto options = snapshot.channels.find(channel);
    const auto current = choices.find(channel);
    return session::TileSources::nextChoice(options != snapshot.channels.end() ? options->second : none,
                                            current != choices.end() ? std::optional(current->second)
                                                                     : std::nullopt);
}

} // namespace taldo::app
