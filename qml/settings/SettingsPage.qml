import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The settings page over its presenter (a SettingsScreen, or the same
// values in a plain object for a snapshot): account, appearance, training,
// data, shortcuts and the advanced endpoints; it opens the diagnostics.
VerticalScrollView {
    id: root

    property var screen
    property int scheme: Design.scheme
    readonly property alias diagnosticsSheet: diagnosticsSheet

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    background: Rectangle { color: Design.color("bg-000", root.scheme) }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 8
        TaldoLabel { text: section.title; size: 11; scheme: root.scheme }
        Card {
            scheme: root.scheme
            ColumnLayout {
                id: body
                width: parent.width
                spacing: 12
            }
        }
    }

    component SettingRow: RowLayout {
        id: settingRow
        property string label
        default property alias control: holder.data
        Layout.fillWidth: true
        Layout.minimumHeight: 32
        spacing: 16
        Text {
            Accessible.name: text
            text: settingRow.label
            textFormat: Text.PlainText
            font: Design.text(14, Font.Normal)
            color: Design.color("ink-100", root.scheme)
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 16 }
        RowLayout { id: holder; spacing: 12 }
    }

    // Named by its row's label; the choice is read as its description.
    component Menu: ComboBox {
        id: menu
        Layout.preferredWidth: 240
        Accessible.description: displayText
        font: Design.text(13, Font.Normal)
        FocusRing { shown: menu.visualFocus; radius: 2; scheme: root.scheme }
    }

    component Stepper: RowLayout {
        id: stepper
        property string text
        property string label
        property real frame: 64
        signal step(int direction)
        spacing: 4
        Text {
            Accessible.name: text
            Layout.preferredWidth: stepper.frame
            horizontalAlignment: Text.AlignRight
            text: stepper.text
            textFormat: Text.PlainText
            font: Design.mono(13, Font.Normal)
            color: Design.color("ink-000", root.scheme)
        }
        Button {
            Accessible.onPressAction: clicked()
            id: down
            objectName: "down"
            text: "−"
            Accessible.name: "Reducir: " + stepper.label
            implicitWidth: 28
            onClicked: stepper.step(-1)
            FocusRing { shown: down.visualFocus; radius: 2; scheme: root.scheme }
        }
        Button {
            Accessible.onPressAction: clicked()
            id: up
            objectName: "up"
            text: "+"
            Accessible.name: "Aumentar: " + stepper.label
            implicitWidth: 28
            onClicked: stepper.step(1)
            FocusRing { shown: up.visualFocus; radius: 2; scheme: root.scheme }
        }
    }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: Math.min(root.availableWidth, 760) - 64
        spacing: 20

        TaldoHeading { text: "Ajustes"; size: 32; scheme: root.scheme }

        Section {
            title: "Cuenta"
            SettingRow {
                label: "Cuenta"
                Chip {
                    objectName: "lockedChip"
                    visible: root.screen.lockedChip.shown
                    text: root.screen.lockedChip.text
                    tone: root.screen.lockedChip.tone
                    size: 11
                    scheme: root.scheme
                }
                Text {
                    Accessible.name: text
                    objectName: "accountText"
                    text: root.screen.accountText
                    textFormat: Text.PlainText
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-000", root.scheme)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Accessible.name: text
                    objectName: "accountNote"
                    visible: root.screen.accountNoteShown
                    text: root.screen.accountNote
                    textFormat: Text.PlainText
                    font: Design.text(12, Font.Normal)
                    color: Design.color("ink-200", root.scheme)
                }
                Item { Layout.fillWidth: true }
                PrimaryButton {
                    objectName: "signIn"
                    visible: root.screen.signedOut
                    enabled: root.screen.accountEnabled
                    title: "Iniciar sesión"
                    scheme: root.scheme
                    onClicked: root.screen.signIn()
                }
                SecondaryButton {
                    objectName: "signOut"
                    visible: !root.screen.signedOut
                    enabled: root.screen.accountEnabled
                    title: "Cerrar sesión"
                    scheme: root.scheme
                    onClicked: root.screen.signOut()
                }
            }
        }

        Section {
            title: "Apariencia"
            SettingRow {
                label: "Tema"
                SegmentedPicker {
                    objectName: "themes"
                    Layout.preferredWidth: 280
                    options: root.screen.themeLabels
                    currentIndex: root.screen.themeIndex
                    accessibleName: "Tema"
                    scheme: root.scheme
                    onPicked: (index) => root.screen.chooseTheme(index)
                }
            }
        }

        Section {
            title: "Entrenamiento"
            SettingRow {
                label: "Al pausar"
                Menu {
                    Accessible.name: "Al pausar"
                    objectName: "pausePolicy"
                    model: root.screen.pauseLabels
                    currentIndex: root.screen.pausePolicy
                    onActivated: index => root.screen.pausePolicy = index
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SettingRow {
                    label: "Esfuerzos máximos"
                    Menu {
                        Accessible.name: "Esfuerzos máximos"
                        objectName: "maxEffortMode"
                        model: root.screen.modeLabels
                        currentIndex: root.screen.maxEffortMode
                        onActivated: index => root.screen.maxEffortMode = index
                    }
                    Stepper {
                        label: "Esfuerzos máximos"
                        objectName: "maxEffortValue"
                        text: root.screen.maxEffortText
                        onStep: direction => root.screen.stepMaxEffort(direction)
                    }
                }
                Text {
                    Accessible.name: text
                    text: "Pasos all-out de entrenamientos y visitas QV-7; los tests usan el interruptor ERG · LIBRE"
                    textFormat: Text.PlainText
                    font: Design.text(12, Font.Normal)
                    color: Design.color("ink-200", root.scheme)
                }
            }
            SettingRow {
                label: "Fuente de potencia"
                Menu {
                    Accessible.name: "Fuente de potencia"
                    model: root.screen.powerSourceLabels
                    currentIndex: root.screen.powerSource
                    onActivated: index => root.screen.powerSource = index
                }
            }
            SettingRow {
                label: "Power Match"
                Menu {
                    Accessible.name: "Power Match"
                    model: root.screen.powerMatchLabels
                    currentIndex: root.screen.powerMatch
                    onActivated: index => root.screen.powerMatch = index
                }
            }
            SettingRow {
                label: "Si se cae un sensor"
                Menu {
                    Accessible.name: "Si se cae un sensor"
                    model: root.screen.dropLabels
                    currentIndex: root.screen.dropPolicy
                    onActivated: index => root.screen.dropPolicy = index
                }
            }
            SettingRow {
                label: "Avisos de audio"
                Switch {
                    Accessible.name: "Avisos de audio"
                    id: audio
                    objectName: "audio"
                    checked: root.screen.audio
                    onToggled: root.screen.audio = checked
                    FocusRing {
                        parent: audio.indicator
                        shown: audio.visualFocus
                        outset: Design.focusRingOutset
                        scheme: root.scheme
                    }
                }
            }
        }

        Section {
            title: "Datos"
            SettingRow {
                label: "Conservar archivos FIT ya sincronizados"
                Stepper {
                    label: "Conservar archivos FIT ya sincronizados"
                    objectName: "retention"
                    frame: 80
                    text: root.screen.retentionText
                    onStep: direction => root.screen.stepRetention(direction)
                }
            }
        }

        Section {
            title: "Atajos"
            // The rows one under another in a plain item, not the section's
            // layout, which would list what the list makes. Not a column
            // either: a column works out its height only at its next polish,
            // after the section's layouts have laid themselves out, and the
            // card then kept the height it had without the rows. The rows
            // are alike, so each lies at its index times a row's height.
            Item {
                id: shortcuts
                readonly property real rowHeight: shortcutRows.count > 0 && shortcutRows.itemAt(0)
                                                  ? shortcutRows.itemAt(0).height : 0
                readonly property real gap: 12
                Layout.fillWidth: true
                implicitHeight: Math.max(0, shortcutRows.count * (rowHeight + gap) - gap)
                Repeater {
                    id: shortcutRows
                    // The rows are read by index, so an edit does not rebuild the
                    // field being typed in.
                    model: root.screen.shortcutRows.length
                    SettingRow {
                        id: shortcutRow
                        required property int index
                        readonly property var row: root.screen.shortcutRows[index]
                        y: index * (shortcuts.rowHeight + shortcuts.gap)
                        width: shortcuts.width
                        height: Math.max(implicitHeight, Layout.minimumHeight)
                        label: row.label
                        TaldoField {
                            objectName: "shortcut-" + shortcutRow.row.action
                            title: shortcutRow.row.label
                            Layout.preferredWidth: 120
                            mono: true
                            placeholderText: shortcutRow.row.placeholder
                            text: shortcutRow.row.text
                            scheme: root.scheme
                            onTextEdited: root.screen.setShortcut(shortcutRow.row.action, text)
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                SecondaryButton { objectName: "resetShortcuts"; title: "Restablecer atajos"; scheme: root.scheme; onClicked: root.screen.resetShortcuts() }
            }
        }

        Section {
            title: "Avanzado"
            SettingRow {
                label: "API base"
                TaldoField {
                    title: "API base"
                    objectName: "apiBase"
                    Layout.preferredWidth: 340
                    mono: true
                    placeholderText: root.screen.apiBasePlaceholder
                    text: root.screen.apiBase
                    scheme: root.scheme
                    onTextEdited: root.screen.editApiBase(text)
                }
            }
            SettingRow {
                label: "Supabase URL"
                TaldoField {
                    title: "Supabase URL"
                    objectName: "supabaseURL"
                    Layout.preferredWidth: 340
                    mono: true
                    placeholderText: root.screen.supabasePlaceholder
                    text: root.screen.supabaseURL
                    scheme: root.scheme
                    onTextEdited: root.screen.editSupabaseURL(text)
                }
            }
            SettingRow {
                label: "Supabase anon key"
                Text {
                    Accessible.name: text
                    objectName: "anonKey"
                    text: root.screen.anonKeyMask
                    textFormat: Text.PlainText
                    font: Design.mono(13, Font.Normal)
                    color: Design.color("ink-100", root.scheme)
                }
            }
            RowLayout {
                visible: root.screen.restartChip.shown
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Chip {
                    objectName: "restartNeeded"
                    text: root.screen.restartChip.text
                    tone: root.screen.restartChip.tone
                    size: 11
                    scheme: root.scheme
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    objectName: "openDiagnostics"
                    title: "Abrir Diagnóstico"
                    scheme: root.scheme
                    onClicked: diagnosticsSheet.open()
                }
            }
        }
    }

    Sheet {
        id: diagnosticsSheet
        objectName: "diagnosticsSheet"
        // No taller than the room below the menu bar: a short window
        // scrolls the diagnostics inside it.
        width: 640
        height: parent ? Math.min(640, room) : 640
        // The page inside brings its cards; the frame's line stays in view.
        surface: "bg-000"
        padding: Design.strokeWidth
        scheme: root.scheme
        Loader {
            anchors.fill: parent
            active: diagnosticsSheet.visible
            sourceComponent: DiagnosticsView {
                asSheet: true
                scheme: root.scheme
                onCloseRequested: diagnosticsSheet.close()
            }
        }
    }
}
