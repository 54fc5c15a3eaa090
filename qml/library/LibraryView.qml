import QtQuick
import Taldo.App

ScreenPlaceholder {
    title: "Biblioteca"
}
