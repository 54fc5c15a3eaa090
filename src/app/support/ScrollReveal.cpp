#include "app/support/ScrollReveal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace taldo::app {

double ScrollReveal::position(const Axis &axis, double start, double end, double margin)
{
    for (double value : {axis.position, axis.length, axis.minimum, axis.maximum, start, end, margin})
        if (!std::isfinite(value))
            return axis.position;
    const double low = std::min(start, end) - margin;
    const double high = std::max(start, end) + margin;
    const double viewEnd = axis.position + axis.length;

    std::optional<double> target;
    if (high - low <= axis.length) {
        // It fits: its nearer edge comes to the view's edge.
        if (low < axis.position)
            target = std::floor(low);
        else if (high > viewEnd)
            target = std::ceil(high - axis.length);
    } else {
        // Longer than the view: it fills the view, from the edge it enters by.
        if (low > axis.position)
            target = std::floor(low);
        else if (high < viewEnd)
            target = std::ceil(high - axis.length);
    }
    if (!target)
        return axis.position;
    return std::clamp(*target, axis.minimum, std::max(axis.minimum, axis.maximum));
}

} // namespace taldo::app
