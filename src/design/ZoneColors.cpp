// The zone palette and the colours derived from it: contrast guard, soft
// fills and compliance. Luminance and contrast follow WCAG 2.0.

#include "design/Tokens.h"

#include "core/plan/PlanHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace taldo::design {

namespace {

// Entry i of both lists is zone i + 1. The length 7 is repeated as the clamp limit in zoneColor(),
// so the two must change together.
constexpr std::array<std::uint32_t, 7> darkHues{0xA3ABB5, 0x3B8CFF, 0x4CC35A, 0xFFCC3F,
                                                0xFF7F32, 0xFF3B2F, 0xE0144F};
constexpr std::array<std::uint32_t, 7> lightHues{0x5F6B78, 0x1F6FE0, 0x21883A, 0xA87700,
                                                 0xCF5A10, 0xCC2A1E, 0x8E0F3C};

QColor fromHex(std::uint32_t hex)
{
    return QColor(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                  static_cast<int>(hex & 0xFF));
}

struct Rgb {
    double r, g, b;
};

// Converts other colour models such as HSV to RGB first, so the channels are fractions in one
// common space. An invalid colour yields nothing, and each caller picks its own fallback.
std::optional<Rgb> components(const QColor &c)
{
    if (!c.isValid())
        return std::nullopt;
    const QColor s = c.toRgb();
    return Rgb{s.redF(), s.greenF(), s.blueF()};
}

// Undoes the sRGB transfer curve for a channel from 0 to 1: 0.5 becomes about 0.214.
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so white gives 1 and black 0. An invalid colour counts as black.
double luminance(const QColor &c)
{
    const auto rgb = components(c);
    if (!rgb)
        return 0;
    return 0.2126 * linear(rgb->r) + 0.7152 * linear(rgb->g) + 0.0722 * linear(rgb->b);
}

// Mixes `a` toward `b` by `t`, opaque; `a` unchanged when either colour has
// no sRGB components.
QColor blend(const QColor &a, const QColor &b, double t)
{
    const auto x = components(a);
    const auto y = components(b);
    if (!x || !y)
        return a;
    auto mix = [t](double p, double q) { return static_cast<float>(p + (q - p) * t); };
    return QColor::fromRgbF(mix(x->r, y->r), mix(x->g, y->g), mix(x->b, y->b), 1.0f);
}

} // namespace

std::vector<TokenColor> Tokens::zoneHues(ColorScheme)
{
    std::vector<TokenColor> hues;
    hues.reserve(darkHues.size());
    for (std::size_t i = 0; i < darkHues.size(); ++i) {
        const std::string index = std::to_string(i + 1);
        hues.push_back(TokenColor{"zone-" + index, fromHex(darkHues[i]), fromHex(lightHues[i]),
                                  "Zona " + index + " de TALDO Zidezed."});
    }
    return hues;
}

// Each upper bound is exclusive and the tests run in ascending order: 75.9 gives 1, 76 gives 2.
std::optional<std::int64_t> Tokens::zoneIndexByPct(std::optional<double> pct)
{
    if (!pct || !std::isfinite(*pct) || *pct < 0)
        return std::nullopt;
    const double p = *pct;
    if (p < 60)
        return 0;
    if (p < 76)
        return 1;
    if (p < 90)
        return 2;
    if (p < 105)
        return 3;
    if (p < 119)
        return 4;
    return 5;
}

QColor Tokens::zoneColor(std::int64_t index, std::int64_t, ColorScheme scheme)
{
    const auto hues = zoneHues(scheme);
    const auto i = static_cast<std::size_t>(std::clamp<std::int64_t>(index, 1, 7) - 1);
    const QColor hue = hues[i].color(scheme);
    // The second lift starts from the first one's result. Both backgrounds are dark in the dark
    // scheme and light in the light one, so both lifts head for the same extreme and the contrast
    // won on bg-100 is kept.
    return lift(lift(hue, bg100().color(scheme), 3), bg200().color(scheme), 3);
}

QColor Tokens::zoneSoft(std::int64_t index, std::int64_t of, ColorScheme scheme)
{
    // The zone colour's part of the mix. The result is opaque, so the fill does not depend on what
    // lies beneath it.
    const double share = scheme == ColorScheme::dark ? 0.30 : 0.26;
    return blend(bg100().color(scheme), zoneColor(index, of, scheme), share);
}

QColor Tokens::complianceColor(std::optional<double> pct, ColorScheme scheme)
{
    // With no default label, a compiler can warn about an unhandled band; a value matching no case
    // ends at ink-200, like `none`.
    switch (core::PlanHelpers::complianceBand(pct)) {
    case core::ComplianceBand::good:
        return good().color(scheme);
    case core::ComplianceBand::warn:
        return atacama().color(scheme);
    case core::ComplianceBand::bad:
        return villarrica().color(scheme);
    case core::ComplianceBand::none:
        break;
    }
    return ink200().color(scheme);
}

QColor Tokens::lift(const QColor &color, const QColor &background, double minimum)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // A tie goes to white.
    const QColor target = contrastRatio(background, black) > contrastRatio(background, white) ? black : white;
    // Step 0 tests the colour unmixed, so one that already passes keeps its hue. Counting in
    // integers keeps rounding error from building up across steps.
    for (int step = 0; step <= 100; ++step) {
        const QColor candidate = blend(color, target, step / 100.0);
        if (contrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    // Reached when even the pure target falls short, for example with a minimum above 21.
    return target;
}

double Tokens::contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Ordering the luminances makes the result independent of argument order. The 0.05 keeps the
    // divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace taldo::design
