import QtQuick
import Taldo.Design

// The standard controls' colours (tab bars, combo boxes, check boxes,
// switches, placeholders, popups) in one scheme's tokens. A window or a
// screen keeps one per scheme and takes the current one:
//   palette: Design.scheme === Design.Dark ? darkControls : lightControls
// (a palette is copied when assigned, so the choice is what must be bound).
Palette {
    property int scheme: Design.Light

    window: Design.color("bg-000", scheme)
    windowText: Design.color("ink-000", scheme)
    base: Design.color("bg-000", scheme)
    alternateBase: Design.color("bg-100", scheme)
    text: Design.color("ink-000", scheme)
    placeholderText: Design.color("ink-200", scheme)
    button: Design.color("bg-100", scheme)
    buttonText: Design.color("ink-000", scheme)
    brightText: Design.color("bg-000", scheme)
    highlight: Design.color("pacifico", scheme)
    highlightedText: Design.color("pacifico-ink", scheme)
    light: Design.color("bg-200", scheme)
    midlight: Design.color("bg-100", scheme)
    mid: Design.color("line-200", scheme)
    dark: Design.color("line-200", scheme)
    shadow: Design.color("line-100", scheme)
    toolTipBase: Design.color("bg-200", scheme)
    toolTipText: Design.color("ink-000", scheme)
    link: Design.color("pacifico", scheme)
}
