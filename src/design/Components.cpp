/*
 * Computes corner radii from the token scale and shrinks rows of text that are too wide: fitScale
 * picks the factor and scaledSize applies it to each text size.
 */
#include "design/Components.h"

#include "design/Tokens.h"

#include <algorithm>
#include <cmath>

namespace taldo::design {

double Components::radiusOr(const std::map<std::string, double> &scale, std::string_view name, double fallback)
{
    const auto found = scale.find(std::string(name));
    return found == scale.end() ? fallback : found->second;
}

double Components::cardRadius()
{
    static const double radius = radiusOr(Tokens::radius(), "radius-m", 8);
    return radius;
}

double Components::controlRadius()
{
    static const double radius = radiusOr(Tokens::radius(), "radius-s", 3);
    return radius;
}

double Components::fitScale(double natural, double available)
{
    // Negated so that a NaN on either side also gives 1.
    if (!(natural > available))
        return 1.0;
    if (!(available > 0))
        return minimumScale;
    // A row 200 wide in 150 gives 0.75; in 60 the ratio 0.3 is raised to 0.5.
    return std::max(minimumScale, available / natural);
}

double Components::scaledSize(double size, double scale)
{
    return scale < 1 ? std::max(1.0, std::floor(size * scale)) : size;
}

} // namespace taldo::design
