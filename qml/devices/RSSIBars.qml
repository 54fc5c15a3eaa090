import QtQuick
import QtQuick.Controls
import Taldo.Design
import Taldo.App

// The four-bar signal gauge, with its value as a tooltip.
RSSIBarsItem {
    id: bars

    scheme: Design.scheme
    Accessible.role: Accessible.Indicator
    Accessible.name: accessibleLabel

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: tooltip
}
