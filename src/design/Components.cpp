#include "design/Components.h"

#include "design/Tokens.h"

#include <algorithm>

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
    if (!(natural > available))
        return 1.0;
    if (!(available > 0))
        return minimumScale;
    return std::max(minimumScale, available / natural);
}

} // namespace taldo::design
