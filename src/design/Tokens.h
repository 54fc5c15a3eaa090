#pragma once

#include "design/ColorScheme.h"
#include "design/TokenColor.h"

#include <QColor>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::design {

// The colour vocabulary of the interface: the named tokens and the two
// length scales, the zone palette and the colours derived from it.
// Every constant is built on first use (thread-safe) and never changes;
// every operation is pure and may run on any thread.
class Tokens {
public:
    Tokens() = delete;

    // ---- named tokens -----------------------------------------------------
    static const TokenColor &bg000();
    static const TokenColor &bg100();
    static const TokenColor &bg200();
    static const TokenColor &ink000();
    static const TokenColor &ink100();
    static const TokenColor &ink200();
    static const TokenColor &line100();
    static const TokenColor &line200();
    static const TokenColor &pacifico();
    static const TokenColor &pacificoSoft();
    static const TokenColor &pacificoInk();
    static const TokenColor &atacama();
    static const TokenColor &atacamaSoft();
    static const TokenColor &glaciar();
    static const TokenColor &villarrica();
    static const TokenColor &villarricaSoft();
    static const TokenColor &good();
    static const TokenColor &zone1();
    static const TokenColor &zone2();
    static const TokenColor &zone3();
    static const TokenColor &zone4();
    static const TokenColor &zone5();
    static const TokenColor &overlay();

    // The 23 tokens above, in catalogue order.
    static const std::vector<TokenColor> &all();

    // The first token of all() whose name is exactly `name`. The zone
    // palette is not searched: its entries share names with tokens but not
    // colours.
    static std::optional<TokenColor> named(std::string_view name);

    // Lengths in points: "space-1" to "space-6", and "radius-0", "radius-s",
    // "radius-m", "radius-pill".
    static const std::map<std::string, double> &spacing();
    static const std::map<std::string, double> &radius();

    // ---- zones and compliance ----------------------------------------------

    // The seven zone hues, index 1 to 7 in order, named "zone-1" to
    // "zone-7". The scheme does not change the list.
    static std::vector<TokenColor> zoneHues(ColorScheme scheme);

    // Zone index 0 to 5 of a power in percent of FTP; nothing for a missing,
    // non-finite or negative value. Add 1 for the palette index.
    static std::optional<std::int64_t> zoneIndexByPct(std::optional<double> pct);

    // The palette colour of zone `index` (clamped to 1...7), lifted to a
    // contrast of 3 on both panel backgrounds of the scheme. `of`, the size
    // of the caller's zone scale, does not change the result.
    static QColor zoneColor(std::int64_t index, std::int64_t of, ColorScheme scheme);

    // The zone colour mixed into the panel background, for fills.
    static QColor zoneSoft(std::int64_t index, std::int64_t of, ColorScheme scheme);

    // The colour of a compliance percentage's band (good, warn, bad, none).
    static QColor complianceColor(std::optional<double> pct, ColorScheme scheme);

    // The first mix of `color` toward black or white, in steps of 1 %, whose
    // contrast on `background` reaches `minimum`; the pure target when none does.
    static QColor lift(const QColor &color, const QColor &background, double minimum);

    // Contrast ratio of two colours, from 1 to 21; opacity is ignored.
    static double contrastRatio(const QColor &a, const QColor &b);
};

} // namespace taldo::design
