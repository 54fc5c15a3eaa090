/*
 * Supplies the colour of the keyboard focus outline and decides from the focus state and its
 * reason whether it shows.
 */
#include "design/FocusRing.h"

#include "design/Tokens.h"

namespace taldo::design {

QColor FocusRing::color(ColorScheme scheme) { return Tokens::pacifico().color(scheme); }

bool FocusRing::shown(bool activeFocus, Qt::FocusReason reason)
{
    return activeFocus
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
}

} // namespace taldo::design
