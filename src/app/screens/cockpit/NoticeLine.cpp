/*
 * Derives a notice's text, colour and measures from its tone and size: size 10 gives a bar 13 high
 * and tracking 0.8. The spoken text is kept before upper-casing.
 */
#include "app/screens/cockpit/NoticeLine.h"

#include "design/Chip.h"

namespace taldo::app {

NoticeLine NoticeLine::make(const std::string &text, design::ChipTone tone, double size, design::ColorScheme scheme)
{
    NoticeLine line;
    line.accessibleName = QString::fromStdString(text);
    line.text = line.accessibleName.toUpper();
    line.color = design::Chip::foreground(tone, scheme);
    line.size = size;
    line.barHeight = size * 1.3;
    line.tracking = size * 0.08;
    return line;
}

} // namespace taldo::app
