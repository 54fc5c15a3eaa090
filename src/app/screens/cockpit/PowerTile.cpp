/*
 * Builds the 3-second power tile from a ride snapshot, the training program and the source
 * display. The kind of source decides the figure: a chosen source's own value, several sources
 * side by side, or else the snapshot's average with the latest sample as fallback. The zone is
 * worked out early because it tints the frame and is handed to the band. Notes, band and spoken
 * name follow from the same choices.
 */
#include "app/screens/cockpit/PowerTile.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "session/TileSources.h"

#include <cmath>

namespace taldo::app {

namespace {

std::optional<double> finite(std::optional<double> v)
{
    // The value is tested before it is read; an empty optional passes through as empty, and NaN or
    // infinity becomes empty.
    return v && std::isfinite(*v) ? v : std::nullopt;
}

} // namespace

PowerTile PowerTile::make(const session::Snapshot &snapshot, const core::TrainerProgram &program, double size,
                          const design::CockpitText &text, const TileSourceDisplay &source, bool tappable,
                          design::ColorScheme scheme)
{
    using design::Tokens;
    PowerTile out;
    const auto *chosen = std::get_if<TileSourceDisplay::Chosen>(&source.figure);
    const auto *split = std::get_if<TileSourceDisplay::Split>(&source.figure);
    const bool recorded = std::holds_alternative<TileSourceDisplay::Recorded>(source.figure);
    // A non-finite average is treated as no average: it never reaches the screen.
    const auto power3s = finite(snapshot.power3s);
    const auto dataAge = finite(snapshot.dataAge_s);

    // A chosen source without a value gives no zone, rather than borrowing the average, so the
    // tint matches the figure shown. Split sources do use the average for the tile's zone.
    std::optional<double> zonePower;
    if (chosen)
        zonePower = chosen->value ? std::optional<double>(static_cast<double>(*chosen->value)) : std::nullopt;
    else
        zonePower = power3s;
    if (zonePower)
        out.zone = ZoneRef::ofPower(program, *zonePower);

    std::optional<QColor> background, accent;
    if (out.zone) {
        background = Tokens::zoneSoft(out.zone->index, out.zone->count, scheme);
        accent = Tokens::zoneColor(out.zone->index, out.zone->count, scheme);
    }
    // The dot follows the kind of source and not the age: a recorded source shows it even when the
    // average is present, and an unknown age leaves dotAge invalid.
    out.hasDot = recorded;
    if (recorded) {
        if (dataAge)
            out.dotAge = *dataAge;
        out.dotSize = text.label * 0.5;
    }
    out.frame = WorkoutTile::make({.title = "Potencia 3 s",
                                   .background = background,
                                   .accent = accent,
                                   .labelUnit = split ? std::optional<std::string>("W") : std::nullopt,
                                   .accessory = recorded,
                                   .tappable = tappable},
                                  scheme);

    const QColor dim = Tokens::ink200().color(scheme);
    if (chosen) {
        if (chosen->value)
            out.figure = MonoFigure::make(std::to_string(*chosen->value), "W", size, std::nullopt);
        else
            out.figure = MonoFigure::make(std::nullopt, std::nullopt, size, dim);
    } else if (split) {
        std::vector<SplitHalf> halves;
        for (const auto &value : split->values) {
            SplitHalf half{.name = session::TileSources::kindName(value.key)};
            if (value.value) {
                half.value = std::to_string(*value.value);
                // Each half is coloured by its own power, so two sources may show different zones;
                // without a value or a zone the half keeps its default colour.
                if (const auto zone = ZoneRef::ofPower(program, static_cast<double>(*value.value)))
                    half.color = Tokens::zoneColor(zone->index, zone->count, scheme);
            }
            halves.push_back(std::move(half));
        }
        out.halves = SplitHalves::make(halves, size, text, scheme);
    } else if (power3s) {
        out.figure = MonoFigure::make(WorkoutCopy::whole(*power3s), "W", size, std::nullopt);
    } else {
        // Reached when there is no finite average and the source is neither chosen nor split. The
        // last sample is shown dim with its age, or a dash with "sin dato" when there is none.
        const auto latest = snapshot.latest.power_w;
        out.figure = MonoFigure::make(latest ? std::optional(std::to_string(*latest)) : std::nullopt, "W", size, dim);
        out.figureNote = TileNote::make(latest ? ageText(dataAge) : std::string("sin dato"), text.note, std::nullopt,
                                        std::nullopt, scheme);
    }

    const QColor sourceColor = source.backup ? Tokens::atacama().color(scheme) : dim;
    const bool positiveFtp = program.ftp_used_w && *program.ftp_used_w > 0;
    // The band is built when there are zones or a positive FTP to draw from, and also when there
    // is no source text. That last condition is what lets the other branch dereference
    // source.text: it runs just when the text exists.
    if (!program.power_zones.empty() || positiveFtp || !source.text)
        out.band = ZoneBand::make(out.zone, program.power_zones, text.note, source.text, sourceColor, scheme);
    else
        out.sourceNote = TileNote::make(*source.text, text.note, sourceColor, std::nullopt, scheme);

    // The spoken power follows the same rule as the zone, so with split sources the reader hears
    // the average and not the halves.
    std::optional<double> spoken;
    if (chosen)
        spoken = chosen->value ? std::optional<double>(static_cast<double>(*chosen->value)) : std::nullopt;
    else
        spoken = power3s;
    QString name = QStringLiteral("Potencia de 3 segundos: ") + QString::fromStdString(design::Format::watts(spoken));
    // The arrow mark in the source text is for the eye, so it is removed before the text is
    // spoken: "⇄ X" is read as "X".
    if (source.text)
        name += QStringLiteral(", fuente ") + QString::fromStdString(*source.text).remove(QStringLiteral("\u21C4 "));
    out.accessibleName = name;
    return out;
}

} // namespace taldo::app
