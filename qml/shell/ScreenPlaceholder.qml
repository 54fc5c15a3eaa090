import QtQuick
import Taldo.Design

// The heading of a screen whose content this build does not draw.
Item {
    property string title

    TaldoHeading {
        x: 32
        y: 32
        text: parent.title
        size: 28
    }
}
