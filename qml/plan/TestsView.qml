import QtQuick

// The tests tab of the plan screen: the tests catalogue is not drawn by this
// build, so the tab is empty.
Item {
    implicitHeight: 0
}
