import QtQuick
import Taldo.App

// The sign-in screen, with empty state each time it is shown.
LoginPage {
    screen: login

    LoginScreen {
        id: login
        app: AppModel
    }
}
