/*
 * Builds the card laid over the cockpit from the optional countdown and the theme. The colours are
 * set first, so a hidden card carries them too; without a countdown the rest stays at its
 * defaults. Otherwise the kind picks both lines of text and their fonts, with sizes scaled from
 * the cockpit's text and held above a floor.
 */
#include "app/screens/cockpit/CountdownOverlay.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "design/Fonts.h"
#include "design/Tokens.h"

#include <algorithm>

namespace taldo::app {

CountdownOverlay CountdownOverlay::make(const std::optional<Countdown> &countdown, double big,
                                        const design::CockpitText &text, design::ColorScheme scheme)
{
    using design::Fonts;
    using design::FontWeight;
    CountdownOverlay out;
    out.dim = design::Tokens::overlay().color(scheme);
    out.ink = design::Tokens::ink000().color(scheme);
    if (!countdown)
        return out;
    out.shown = true;
    const double lineSize = std::max(text.title, 18.0);
    switch (countdown->kind) {
    case Countdown::Kind::number:
        out.first = QString::number(countdown->seconds);
        // The floor wins on small cockpits: big 90 gives 144, raised to 160, while big 120 gives
        // 192.
        out.firstFont = Fonts::mono(std::max(big * 1.6, 160.0), FontWeight::medium);
        out.second = QString::fromStdString("Próximo: " + WorkoutCopy::stepTitle(countdown->step) + " · "
                                            + WorkoutCopy::stepLabel(countdown->step));
        out.secondFont = Fonts::mono(lineSize, FontWeight::medium);
        break;
    case Countdown::Kind::entered:
        out.first = QString::fromStdString(WorkoutCopy::stepTitle(countdown->step)).toUpper();
        out.firstFont = Fonts::display(std::max(big * 0.7, 64.0), FontWeight::semibold);
        out.second = QString::fromStdString(WorkoutCopy::stepLabel(countdown->step));
        out.secondFont = Fonts::mono(lineSize, FontWeight::medium);
        break;
    case Countdown::Kind::extra:
        // The second line stays empty here, since no step is left to name; countdown->step holds
        // just its default.
        out.first = QStringLiteral("Sesión completa · sigue pedaleando o pulsa Terminar");
        out.firstFont = Fonts::mono(std::max(text.title * 1.3, 24.0), FontWeight::medium);
        break;
    }
    return out;
}

} // namespace taldo::app
