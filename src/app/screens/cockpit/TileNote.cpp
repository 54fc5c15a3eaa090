/*
 * Builds a tile's note with its colours resolved for the scheme and, separately, words the age of
 * a reading.
 */
#include "app/screens/cockpit/TileNote.h"

#include "app/support/WholeNumber.h"
#include "design/Tokens.h"

#include <cmath>

namespace taldo::app {

TileNote TileNote::make(const std::string &text, double size, const std::optional<QColor> &color,
                        const std::optional<std::string> &lead, design::ColorScheme scheme)
{
    TileNote note;
    note.shown = true;
    note.text = QString::fromStdString(text);
    note.size = size;
    note.leadColor = design::Tokens::ink200().color(scheme);
    note.color = color.value_or(note.leadColor);
    // The separator is stored in the lead so that line() can simply concatenate; with an empty
    // text it is left out, and no dot dangles at the end.
    if (lead && !lead->empty())
        note.lead = QString::fromStdString(*lead) + (text.empty() ? QString() : QStringLiteral(" \u00B7 "));
    return note;
}

std::string ageText(std::optional<double> age_s)
{
    if (!age_s || !std::isfinite(*age_s))
        return "sin dato reciente";
    return "hace " + wholeNumber(*age_s) + " s";
}

} // namespace taldo::app
