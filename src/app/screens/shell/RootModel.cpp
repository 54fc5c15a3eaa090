/*
 * Turns the app model's state into the strings the main window's view binds to. The static rules
 * decide from plain arguments, and the getters feed them from the model and name the result.
 * setApp forwards the model's change signals as this class's own, so bindings read the getters
 * again.
 */
#include "app/screens/shell/RootModel.h"

namespace taldo::app {

RootModel::RootModel(QObject *parent) : QObject(parent) {}

RootModel::Gate RootModel::gateFor(bool isStarted, const sync::AuthState &state, bool isGuest)
{
    if (!isStarted)
        return Gate::progress;
    // Only a signed-out state without guest mode asks for a login; any other state, a locked
    // account included, goes on to the shell.
    if (std::holds_alternative<sync::SignedOut>(state) && !isGuest)
        return Gate::login;
    return Gate::shell;
}

RootModel::Navigation RootModel::navigationFor(bool sidebarCollapsed, bool fullScreen)
{
    // Full screen matters only once the sidebar is collapsed: an open sidebar stays in full screen
    // too.
    if (!sidebarCollapsed)
        return Navigation::sidebar;
    return fullScreen ? Navigation::none : Navigation::rail;
}

// The banner is recognised by its text alone, colon and space included, so this prefix must match
// the wording that produces the banner.
bool RootModel::bannerClosable(const std::string &text) { return text.starts_with("Batería baja: "); }

void RootModel::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    // Removes every connection from the old model to this object, the route lambda included, since
    // that one has this object as its context.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app) {
        for (auto change : {&AppModel::isStartedChanged, &AppModel::authStateChanged, &AppModel::isGuestChanged})
            connect(m_app, change, this, &RootModel::gateChanged);
        connect(m_app, &AppModel::bannerChanged, this, &RootModel::bannerActionChanged);
        // The devices screen needs the device manager, even with nothing remembered.
        connect(m_app, &AppModel::routeChanged, this, [app = m_app] {
            if (app && app->route() == Route::devices)
                app->devices();
        });
    }
    // Emitted after the switch, also for a null model, so that bindings read the new model's
    // values or the defaults.
    emit appChanged();
    emit gateChanged();
    emit bannerActionChanged();
}

QString RootModel::gate() const
{
    if (!m_app)
        return QStringLiteral("progress");
    switch (gateFor(m_app->isStarted(), m_app->authState(), m_app->isGuest())) {
    case Gate::progress:
        return QStringLiteral("progress");
    case Gate::login:
        return QStringLiteral("login");
    case Gate::shell:
        break;
    }
    return QStringLiteral("shell");
}

QString RootModel::bannerActionTitle() const
{
    if (m_app && m_app->banner() && bannerClosable(m_app->banner()->text))
        return QStringLiteral("Cerrar");
    return {};
}

QString RootModel::navigation(bool sidebarCollapsed, bool fullScreen)
{
    switch (navigationFor(sidebarCollapsed, fullScreen)) {
    case Navigation::sidebar:
        return QStringLiteral("sidebar");
    case Navigation::rail:
        return QStringLiteral("rail");
    case Navigation::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace taldo::app
