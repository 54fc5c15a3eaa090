/*
 * Decides which source a metric tile shows and how it is named. TileSources resolves the athlete's
 * choice against the channel's sources, and the result is tried as a split view, then as one
 * chosen source, and otherwise stays the recorded figure. Only the recorded case looks at the
 * active slot and the failover backups.
 */
#include "app/screens/cockpit/TileSourceDisplay.h"

#include "session/TileSources.h"

#include <algorithm>

namespace taldo::app {

namespace {

session::Metric metricOf(session::Channel channel)
{
    switch (channel) {
    case session::Channel::power:
        return session::Metric::power;
    case session::Channel::cadence:
        return session::Metric::cadence;
    case session::Channel::hr:
        break;
    }
    return session::Metric::hr;
}

} // namespace

TileSourceDisplay TileSourceDisplay::make(session::Channel channel, const session::Snapshot &snapshot,
                                          const std::optional<session::TileChoice> &choice)
{
    // Static, so the reference below stays valid when the channel has no entry.
    static const std::vector<session::SourceValue> none;
    const auto found = snapshot.channels.find(channel);
    const auto &sources = found != snapshot.channels.end() ? found->second : none;
    auto shown = session::TileSources::shown(sources, choice);
    TileSourceDisplay out;
    out.cycles = sources.size() >= 2;
    const std::string prefix = out.cycles ? "\u21C4 " : "";
    if (shown.split) {
        out.figure = Split{std::move(shown.values)};
        return out;
    }
    // A choice that resolves to the first source is treated as the recorded figure, so the backup
    // mark can still apply to it.
    if (!shown.values.empty() && shown.values.front().key != sources.front().key) {
        const auto &source = shown.values.front();
        out.figure = Chosen{source.value};
        out.slot = source.key;
        out.text = prefix + source.name;
        return out;
    }
    const auto metric = metricOf(channel);
    if (const auto active = snapshot.active.find(metric); active != snapshot.active.end())
        out.slot = active->second;
    const auto name = session::TileSources::recordedName(out.slot, sources, snapshot.sensors);
    // Without a name the slot is still returned, but text stays unset and backup stays false.
    if (!name)
        return out;
    if (out.slot) {
        const auto &backups = snapshot.failover.backups;
        out.backup = std::any_of(backups.begin(), backups.end(),
                                 [&](const session::BackupChip &chip) { return chip.metric == metric; });
    }
    out.text = prefix + (out.backup ? "Respaldo \u00B7 " : "") + *name;
    return out;
}

} // namespace taldo::app
