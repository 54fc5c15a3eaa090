/*
 * Turns one metric's input into everything its tile shows. It first decides whether the value is
 * stale, because that settles the accessory, the info button, the figure's ink and the note. Then
 * it builds the frame, the halves or the single figure, the note, and last the info lines and the
 * spoken name.
 */
#include "app/screens/cockpit/MetricTile.h"

#include "design/Tokens.h"

namespace taldo::app {

MetricTile MetricTile::make(const Input &in, const design::CockpitText &text, design::ColorScheme scheme)
{
    using design::Tokens;
    MetricTile out;
    out.stale = !in.value && in.latest;
    const bool infoButton = in.info && !out.stale;
    out.frame = WorkoutTile::make({.title = in.title,
                                   .background = in.background,
                                   .accent = in.accent,
                                   .labelUnit = in.halves ? in.unit : std::nullopt,
                                   .accessory = out.stale,
                                   .info = infoButton,
                                   .tappable = in.tappable},
                                  scheme);
    if (out.stale) {
        // With no known age dotAge stays an invalid QVariant, though the dot still gets its size.
        if (in.age)
            out.dotAge = *in.age;
        out.dotSize = 0.5 * text.label;
    }
    if (in.halves) {
        out.halves = SplitHalves::make(*in.halves, in.size, text, scheme);
    } else if (in.value) {
        out.figure = MonoFigure::make(in.value, in.unit, in.size, in.valueColor);
    } else {
        // With neither value nor latest, the unit is dropped as well, leaving just the dash.
        out.figure = MonoFigure::make(in.latest, in.latest ? in.unit : std::nullopt, in.size,
                                      Tokens::ink200().color(scheme));
    }
    out.hasBand = in.band;
    // The age replaces the footnote on a stale single figure; halves keep their footnote.
    if (!in.halves && out.stale)
        out.note = TileNote::make(ageText(in.age), text.note, std::nullopt, std::nullopt, scheme);
    else if (in.footnote || in.footnoteLead)
        out.note = TileNote::make(in.footnote.value_or(""), text.note, in.footnoteColor, in.footnoteLead, scheme);
    // in.info is dereferenced here, so the frame may report showsInfo just when info was given.
    if (out.frame.showsInfo)
        for (const auto &line : *in.info)
            out.info.append(QString::fromStdString(line));
    // The source is appended with no separator, so it must bring its own.
    out.accessibleName = QString::fromStdString(in.title + ": " + in.value.value_or(in.latest.value_or("sin dato"))
                                                + " " + in.unit.value_or("") + in.accessibilitySource);
    return out;
}

} // namespace taldo::app
