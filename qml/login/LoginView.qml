import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sign-in screen; here it offers working without an account.
Item {
    id: root

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        TaldoMark {
            Layout.alignment: Qt.AlignHCenter
            size: 56
            color: Design.color("ink-000", Design.scheme)
            Accessible.name: "TALDO"
        }
        SecondaryButton {
            objectName: "continueAsGuest"
            Layout.alignment: Qt.AlignHCenter
            title: "Continuar sin cuenta"
            onClicked: AppModel.continueAsGuestFromView()
        }
    }
}
