import QtQuick
import Taldo.App

ScreenPlaceholder {
    title: "Entrenar"
}
