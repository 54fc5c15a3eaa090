/*
 * Maps a segment's chosen state and the scheme to catalogue tokens, looked up on every call.
 */
#include "design/Segment.h"

#include "design/Tokens.h"

namespace taldo::design {

QColor Segment::fill(bool chosen, ColorScheme scheme)
{
    return (chosen ? Tokens::pacificoSoft() : Tokens::bg100()).color(scheme);
}

QColor Segment::border(bool chosen, ColorScheme scheme)
{
    // An unchosen segment is outlined in its own fill, which is also the well's colour, so no edge
    // shows.
    return chosen ? Tokens::pacifico().color(scheme) : fill(false, scheme);
}

QColor Segment::text(bool chosen, ColorScheme scheme)
{
    return (chosen ? Tokens::ink000() : Tokens::ink100()).color(scheme);
}

QColor Segment::well(ColorScheme scheme) { return Tokens::bg100().color(scheme); }

QColor Segment::wellBorder(ColorScheme scheme) { return Tokens::line200().color(scheme); }

} // namespace taldo::design
