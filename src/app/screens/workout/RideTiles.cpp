/*
 * Builds the input of the cadence, heart-rate, total and lap tiles from one snapshot, keeping no
 * state between calls. Cadence and heart rate first resolve the source choice through
 * TileSourceDisplay; whether its figure is recorded, chosen or split then decides the main value,
 * the halves and whether a latest reading is added. Footnote colour and accessibility text come
 * from that same source, so they agree with the figure. The two clocks read the snapshot's player
 * directly.
 */
#include "app/screens/workout/RideTiles.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "core/plan/PlanHelpers.h"
#include "core/player/CadenceBand.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "session/CockpitWords.h"
#include "session/TileSources.h"

namespace taldo::app {

namespace {

using session::Channel;
using session::CockpitWords;
using session::Snapshot;

// The first sensor in the trainer slot, or null. The pointer leads into the snapshot, so it must
// not outlive it.
const session::SensorView *trainerView(const Snapshot &snapshot)
{
    for (const auto &sensor : snapshot.sensors)
        if (sensor.slot == ble::SensorSlot::trainer)
            return &sensor;
    return nullptr;
}

// The figure a tile shows: the chosen source's, else the ride's reading.
std::optional<std::int64_t> shownValue(const TileSourceDisplay &source, std::optional<std::int64_t> reading)
{
    // A chosen source without a value stays empty. Falling back to the ride's reading here would
    // show another source's figure under the chosen source's name.
    if (const auto *chosen = std::get_if<TileSourceDisplay::Chosen>(&source.figure))
        return chosen->value;
    return reading;
}

QColor sourceColor(const TileSourceDisplay &source, design::ColorScheme scheme)
{
    return (source.backup ? design::Tokens::atacama() : design::Tokens::ink200()).color(scheme);
}

} // namespace

std::string RideTiles::accessibilitySource(const TileSourceDisplay &source)
{
    if (!source.text)
        return {};
    std::string text = *source.text;
    static constexpr std::string_view cycleMark = "⇄ ";
    // Removes every mark, so a text naming several sources is read without symbols: "⇄ A · ⇄ B"
    // becomes "A · B".
    for (auto at = text.find(cycleMark); at != std::string::npos; at = text.find(cycleMark))
        text.erase(at, cycleMark.size());
    return ", fuente " + text;
}

std::optional<std::vector<SplitHalf>> RideTiles::halves(const TileSourceDisplay &source)
{
    const auto *split = std::get_if<TileSourceDisplay::Split>(&source.figure);
    if (!split)
        return std::nullopt;
    std::vector<SplitHalf> out;
    for (const auto &value : split->values)
        out.push_back({value.value ? std::optional(std::to_string(*value.value)) : std::nullopt,
                       session::TileSources::kindName(value.key), std::nullopt});
    return out;
}

MetricTile::Input RideTiles::cadence(const Snapshot &snapshot, const std::optional<session::TileChoice> &choice,
                                     const FixedGears &gears, double size, design::ColorScheme scheme)
{
    using design::Tokens;
    const auto source = TileSourceDisplay::make(Channel::cadence, snapshot, choice);
    const auto shown = shownValue(source, snapshot.reading.cadence_rpm);
    const auto *trainer = trainerView(snapshot);
    // The route belongs to the trainer's own cadence; without a trainer it is unset.
    const auto route = trainer ? trainer->cadenceRoute : std::nullopt;
    const bool estimated = CockpitWords::cadenceEstimated(source.slot, route);
    // A gear is looked up only for an estimated cadence, and by trainer name, so a trainer missing
    // from the map leaves the tile without gear info.
    std::optional<core::blecodec::FixedGear> gear;
    if (estimated && trainer)
        if (const auto it = gears.find(trainer->name); it != gears.end())
            gear = it->second;

    // Not built by halves(), because each cadence half is formatted by whether its own source is
    // estimated. One half can be an estimate while the other is measured.
    std::optional<std::vector<SplitHalf>> halves;
    if (const auto *split = std::get_if<TileSourceDisplay::Split>(&source.figure)) {
        halves.emplace();
        for (const auto &value : split->values)
            halves->push_back({value.value ? std::optional(CockpitWords::cadenceValue(
                                                 value.value, CockpitWords::cadenceEstimated(value.key, route)))
                                           : std::nullopt,
                               session::TileSources::kindName(value.key), std::nullopt});
    }

    const bool recorded = std::holds_alternative<TileSourceDisplay::Recorded>(source.figure);
    const auto *step = snapshot.current ? &*snapshot.current : nullptr;
    // The snapshot's band belongs to the recorded reading. For a chosen or split figure the band
    // is worked out again from the value shown, so the colour matches the number on the tile.
    // Without a current step both limits are unset.
    const auto band = recorded ? snapshot.cadenceBand
                               : core::cadenceBandOf(shown, step ? step->cadence_lo : std::nullopt,
                                                     step ? step->cadence_hi : std::nullopt, 2.0);
    // Without a band the tile gets no value colour of its own; with one, being in range is good
    // and any other result takes the warning tone.
    std::optional<QColor> valueColor;
    if (band)
        valueColor = (*band == core::CadenceBand::inRange ? Tokens::good() : Tokens::atacama()).color(scheme);
    std::optional<std::string> target;
    if (step)
        if (const auto label = core::PlanHelpers::cadenceLabel(step->cadence_lo, step->cadence_hi))
            target = "objetivo " + *label;

    MetricTile::Input tile;
    tile.title = "Cadencia";
    if (shown)
        tile.value = CockpitWords::cadenceValue(shown, estimated);
    tile.unit = "rpm";
    // The latest reading accompanies only the recorded figure.
    if (recorded)
        tile.latest = CockpitWords::cadenceLatest(snapshot.latest.cadence_rpm, source.slot, route);
    tile.footnote = CockpitWords::cadenceFootnote(source.text, route, shown.has_value());
    tile.footnoteLead = target;
    tile.size = size;
    tile.valueColor = valueColor;
    tile.footnoteColor = sourceColor(source, scheme);
    tile.halves = std::move(halves);
    tile.accessibilitySource = accessibilitySource(source);
    if (gear)
        tile.info = std::vector<std::string>{CockpitWords::gearInfo(*gear)};
    tile.tappable = source.cycles;
    return tile;
}

RideTiles::HeartRate RideTiles::hr(const Snapshot &snapshot, const core::TrainerProgram &program,
                                   const std::optional<session::TileChoice> &choice, double size,
                                   const design::CockpitText &text, design::ColorScheme scheme)
{
    const auto source = TileSourceDisplay::make(Channel::hr, snapshot, choice);
    const auto shown = shownValue(source, snapshot.reading.hr_bpm);
    // The zone follows the value shown, so choosing another source can change the tile's colours
    // as well as its number.
    const auto zone = WorkoutCopy::hrZone(shown ? std::optional(static_cast<double>(*shown)) : std::nullopt, program);
    // Zones count as absent only when the program has neither a zone list nor an LTHR threshold;
    // either one is enough for the band.
    const bool noZones = program.hr_zones.empty() && !program.threshold("lthr");

    HeartRate out;
    // A reference into the result, so the edits below are returned with it.
    auto &tile = out.tile;
    tile.title = "FC";
    if (shown)
        tile.value = std::to_string(*shown);
    tile.unit = "ppm";
    if (std::holds_alternative<TileSourceDisplay::Recorded>(source.figure) && snapshot.latest.hr_bpm)
        tile.latest = std::to_string(*snapshot.latest.hr_bpm);
    tile.size = size;
    if (zone) {
        tile.background = design::Tokens::zoneSoft(zone->index, zone->count, scheme);
        tile.accent = design::Tokens::zoneColor(zone->index, zone->count, scheme);
    }
    const QColor color = sourceColor(source, scheme);
    // The source text has one place: the footnote when there are no zones, otherwise the band. The
    // band is made even without a current zone, so a lost reading does not take it off the tile.
    if (noZones) {
        tile.footnote = source.text;
    } else {
        tile.band = true;
        out.band = ZoneBand::make(zone, program.hr_zones, text.note, source.text, color, scheme);
    }
    tile.footnoteColor = color;
    tile.halves = halves(source);
    tile.accessibilitySource = accessibilitySource(source);
    tile.tappable = source.cycles;
    return out;
}

MetricTile::Input RideTiles::total(const Snapshot &snapshot, const core::TrainerProgram &program, double size)
{
    MetricTile::Input tile;
    tile.title = "Total";
    tile.value = design::Format::clock(static_cast<double>(snapshot.player.elapsed));
    // The planned length is shown only when the program has one, leaving an open-ended ride with
    // the elapsed clock alone.
    if (program.total_s)
        tile.footnote = "de " + design::Format::clock(*program.total_s);
    if (snapshot.distance_m)
        tile.footnoteLead = CockpitWords::km(*snapshot.distance_m, snapshot.distanceEstimated);
    tile.size = size;
    return tile;
}

MetricTile::Input RideTiles::lap(const Snapshot &snapshot, double size)
{
    MetricTile::Input tile;
    tile.title = "Lap " + std::to_string(snapshot.player.lap);
    // This clock counts the current lap's time, while total() shows the whole ride's.
    tile.value = design::Format::clock(static_cast<double>(snapshot.player.lapElapsed));
    tile.size = size;
    return tile;
}

} // namespace taldo::app
