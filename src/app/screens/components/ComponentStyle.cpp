/*
 * Builds each font anew from the design faces on every call and keeps no state.
 */
#include "app/screens/components/ComponentStyle.h"

#include "design/Fonts.h"

namespace taldo::app {

using design::Fonts;
using design::FontWeight;

ComponentStyle::ComponentStyle(QObject *parent) : QObject(parent) {}

QFont ComponentStyle::linkFont()
{
    QFont font = Fonts::mono(linkSize, FontWeight::medium);
    // Absolute spacing adds the same 1.44 between letters at any size, where percentage spacing
    // would follow the glyph widths.
    font.setLetterSpacing(QFont::AbsoluteSpacing, linkTracking);
    return font;
}

QFont ComponentStyle::bodyFont(qreal size) { return Fonts::text(size, FontWeight::regular); }

QFont ComponentStyle::noteFont() { return Fonts::text(12, FontWeight::regular); }

} // namespace taldo::app
