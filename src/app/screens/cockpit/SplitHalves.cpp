/*
 * Builds the drawn columns of a split tile, in the order given, together with one spoken sentence
 * for all of them.
 */
#include "app/screens/cockpit/SplitHalves.h"

#include "design/Tokens.h"

#include <algorithm>

namespace taldo::app {

SplitHalves SplitHalves::make(const std::vector<SplitHalf> &halves, double size, const design::CockpitText &text,
                              design::ColorScheme scheme)
{
    using design::Tokens;
    SplitHalves out;
    out.shown = true;
    // A size of 100 gives a gap of 12 and values of 62; at 40 the gap would be 4.8 and is held at
    // 6.
    out.gap = std::max(0.12 * size, 6.0);
    out.valueSize = 0.62 * size;
    out.nameSize = text.note;
    out.nameColor = Tokens::ink200().color(scheme);
    out.divider = Tokens::line200().color(scheme);
    QStringList spoken;
    for (const auto &half : halves) {
        SplitColumn column;
        // A source without a value is greyed even if it has its own colour.
        const auto color = half.value ? half.color : std::optional<QColor>(Tokens::ink200().color(scheme));
        column.figure = MonoFigure::make(half.value, std::nullopt, out.valueSize, color);
        column.name = QString::fromStdString(half.name);
        out.columns.append(QVariant::fromValue(column));
        // Two sources might read "A 210, B sin dato".
        spoken.append(column.name + QLatin1Char(' ')
                      + (half.value ? QString::fromStdString(*half.value) : QStringLiteral("sin dato")));
    }
    out.accessibleName = spoken.join(QStringLiteral(", "));
    return out;
}

} // namespace taldo::app
