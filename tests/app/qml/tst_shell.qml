import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 1280
    height: 800

    Component {
        id: rootView
        RootView { anchors.fill: parent }
    }

    GuardedTestCase {
        name: "Shell"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const inContent = find(item.contentItem, name)
                if (inContent)
                    return inContent
            }
            return null
        }

        function test_1_gateThenGuestShell() {
            const root = createTemporaryObject(rootView, page)
            verify(find(root, "startProgress").visible)
            tryVerify(() => AppModel.isStarted)
            tryVerify(() => find(root, "continueAsGuest") !== null)
            verify(find(root, "route-home") === null, "no sidebar behind the login screen")
            mouseClick(find(root, "continueAsGuest"))
            tryVerify(() => find(root, "route-home") !== null)
            verify(AppModel.isGuest)
            compare(AppModel.route, "home")
        }

        function test_2_routesAndSelection() {
            const root = createTemporaryObject(rootView, page)
            tryVerify(() => find(root, "route-plan") !== null)
            const names = ["home", "plan", "library", "devices", "workout", "results", "sync", "settings"]
            for (const name of names)
                verify(find(root, "route-" + name) !== null, name)
            AppModel.sidebarPeek = true
            mouseClick(find(root, "route-plan"))
            compare(AppModel.route, "plan")
            compare(AppModel.sidebarPeek, false)
            const selected = names.filter(n => find(root, "route-" + n).selected)
            compare(selected, ["plan"])
        }

        function test_3_themeToggleAndAccount() {
            const root = createTemporaryObject(rootView, page)
            tryVerify(() => find(root, "themeToggle") !== null)
            compare(AppModel.theme, "obsidiana")
            compare(find(root, "themeToggle").text, "Tema: Obsidiana")
            mouseClick(find(root, "themeToggle"))
            tryCompare(AppModel, "theme", "sal")
            compare(find(root, "themeToggle").text, "Tema: Sal")
            compare(find(root, "accountTitle").text, "Sin cuenta")
            compare(find(root, "accountStatus").text, "Datos solo en este equipo")
            mouseClick(find(root, "account"))
            compare(AppModel.route, "settings")
        }

        function test_4_railDuringARide() {
            const root = createTemporaryObject(rootView, page)
            tryVerify(() => find(root, "route-workout") !== null)
            mouseClick(find(root, "route-workout"))
            testHost.attach(true)
            tryVerify(() => find(root, "showSidebar") !== null)
            verify(find(root, "route-home") === null, "the rail carries no routes")
            tryCompare(find(root, "navigation"), "width", 49)
            mouseClick(find(root, "showSidebar"))
            verify(AppModel.sidebarPeek)
            tryCompare(find(root, "navigation"), "width", 233)
            mouseClick(find(root, "route-workout"))
            tryVerify(() => find(root, "showSidebar") !== null, hangGuard, "picking the ride screen ends the peek")
            root.fullScreen = true
            tryCompare(find(root, "navigation"), "width", 0)
            testHost.attach(false)
            tryVerify(() => find(root, "route-home") !== null)
        }

        function test_5_bannerButton() {
            const root = createTemporaryObject(rootView, page)
            tryVerify(() => find(root, "banner") !== null)
            const banner = find(root, "banner")
            testHost.setBanner("Sin conexión: la app sigue funcionando en local")
            verify(banner.visible)
            verify(!banner.hasAction)
            testHost.setBanner("Batería baja: HR Sim")
            verify(banner.hasAction)
            compare(banner.action.title, "Cerrar")
            banner.action.run()
            verify(!AppModel.hasBanner)
            verify(!banner.visible)
        }
    }
}
