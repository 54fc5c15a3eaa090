/*
 * Picks the page's hint and works out its grid from the available width.
 */
#include "app/screens/tests/TestsView.h"

#include <algorithm>
#include <cmath>

namespace taldo::app {

std::optional<std::string> TestsView::headerHint(bool signedOut, bool online)
{
    if (signedOut)
        return "Programar necesita tu cuenta TALDO.";
    if (!online)
        return "Programar necesita conexión; «Hacer ahora» usa la copia descargada.";
    return std::nullopt;
}

TestsView::Grid TestsView::grid(double width)
{
    if (!std::isfinite(width) || width < 0)
        width = 0;
    // A width of 1000 gives floor(1016 / 356) = 2 columns of (1000 - 16) / 2 = 492 points.
    const double fit = std::floor((width + spacing) / (minimumColumnWidth + spacing));
    // Clamping before the cast keeps huge widths within int.
    const int columns = static_cast<int>(std::clamp(fit, 1.0, 64.0));
    return {columns, std::max(0.0, (width - spacing * (columns - 1)) / columns)};
}

} // namespace taldo::app
