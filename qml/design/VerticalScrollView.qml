import QtQuick
import QtQuick.Controls

// A scroll area whose content takes its width and scrolls down only. Its
// horizontal bar is off: even with nothing to scroll, that bar lies across
// the bottom edge, drawn as nothing, and takes every press in its strip, so
// a link of the last row scrolled to that edge would not take a click.
ScrollView {
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
}
