#include "app/screens/cockpit/NoticeLine.h"

#include "design/Tokens.h"

namespace taldo::app {

QColor NoticeLine::toneColor(design::ChipTone tone, design::ColorScheme scheme)
{
    using design::ChipTone;
    using design::Tokens;
    switch (tone) {
    case ChipTone::neutral:
        return Tokens::ink100().color(scheme);
    case ChipTone::accent:
        return Tokens::pacifico().color(scheme);
    case ChipTone::good:
        return Tokens::good().color(scheme);
    case ChipTone::warn:
        return Tokens::atacama().color(scheme);
    case ChipTone::bad:
        break;
    }
    return Tokens::villarrica().color(scheme);
}

NoticeLine NoticeLine::make(const std::string &text, design::ChipTone tone, double size, design::ColorScheme scheme)
{
    NoticeLine line;
    line.accessibleName = QString::fromStdString(text);
    line.text = line.accessibleName.toUpper();
    line.color = toneColor(tone, scheme);
    line.size = size;
    line.barHeight = size * 1.3;
    line.tracking = size * 0.08;
    return line;
}

} // namespace taldo::app
