/*
 * Builds the sidebar's texts, icons and commands from the app model and the desktop's scheme. The
 * static functions hold the rules and take plain values; the member getters of the same names call
 * them with the model's current state. Nothing derived is stored, so each getter computes afresh,
 * and the change signals that setApp wires up tell the view when to read again. Without a model
 * the getters give defaults and the commands do nothing.
 */
#include "app/screens/shell/SidebarModel.h"

#include "app/support/Design.h"
#include "app/support/ViewValues.h"
#include "core/support/Record.h"

#include <QVariantMap>

namespace taldo::app {

namespace {

design::ColorScheme fromDesign(int scheme)
{
    return scheme == Design::Dark ? design::ColorScheme::dark : design::ColorScheme::light;
}

// The label for people to read, unlike core::toString, whose name goes to chooseTheme.
std::string_view themeName(design::Theme theme)
{
    switch (theme) {
    case design::Theme::system:
        return "Sistema";
    case design::Theme::obsidiana:
        return "Obsidiana";
    case design::Theme::sal:
        break;
    }
    return "Sal";
}


} // namespace

SidebarModel::SidebarModel(QObject *parent)
    : QObject(parent), m_systemScheme(design::systemColorScheme() == design::ColorScheme::dark ? Design::Dark : Design::Light)
{
}

const std::vector<SidebarModel::RouteRow> &SidebarModel::routeRows()
{
    // Built once and shared, in the order the sidebar lists the routes. The string views point at
    // literals, which outlive every caller; text made at run time would not.
    static const std::vector<RouteRow> rows{
        {Route::home, "Home", "house"},
        {Route::plan, "Plan", "calendar"},
        {Route::library, "Biblioteca", "books.vertical"},
        {Route::devices, "Dispositivos", "dot.radiowaves.left.and.right"},
        {Route::workout, "Entrenar", "bicycle"},
        {Route::results, "Resultados", "chart.bar.xaxis"},
        {Route::sync, "Sincronización", "arrow.triangle.2.circlepath"},
        {Route::settings, "Ajustes", "gearshape"},
    };
    return rows;
}

std::string SidebarModel::accountTitle(const sync::AuthState &state)
{
    // A signed-in account without an email falls through to the general title at the end, as does
    // a locked one.
    if (const auto *signedIn = std::get_if<sync::SignedIn>(&state); signedIn && signedIn->email)
        return *signedIn->email;
    if (std::holds_alternative<sync::SignedOut>(state))
        return "Sin cuenta";
    return "Cuenta TALDO";
}

SidebarModel::StatusLine SidebarModel::accountStatus(const sync::AuthState &state, bool pendingSignOut)
{
    // The order is the priority: a locked account hides a pending sign-out, and a pending sign-out
    // hides the signed-out line. With pendingSignOut true and SignedOut, the answer is "Sesión
    // expirada".
    if (std::holds_alternative<sync::Locked>(state))
        return {"Cuenta bloqueada", "atacama"};
    if (pendingSignOut)
        return {"Sesión expirada", "atacama"};
    if (std::holds_alternative<sync::SignedOut>(state))
        return {"Datos solo en este equipo", "ink-200"};
    return {"Conectado a TALDO", "ink-200"};
}

SidebarModel::ThemeToggle SidebarModel::themeToggle(design::Theme theme, design::ColorScheme system)
{
    // The icon and the next theme follow the scheme in effect, while the text names the chosen
    // theme. Under "system" on a dark desktop that gives "moon", "Tema: Sistema" and a next theme
    // of sal.
    const bool dark = design::resolvedScheme(theme, system) == design::ColorScheme::dark;
    return {dark ? "moon" : "sun.max", "Tema: " + std::string(themeName(theme)),
            dark ? design::Theme::sal : design::Theme::obsidiana};
}

void SidebarModel::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    // Without this the old model would go on triggering the row signals, and setting it again
    // later would connect it twice.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app) {
        connect(m_app, &AppModel::themeChanged, this, &SidebarModel::themeRowChanged);
        connect(m_app, &AppModel::authStateChanged, this, &SidebarModel::accountChanged);
        connect(m_app, &AppModel::pendingSignOutChanged, this, &SidebarModel::accountChanged);
    }
    emit appChanged();
    emit themeRowChanged();
    emit accountChanged();
}

void SidebarModel::setSystemScheme(int scheme)
{
    if (scheme == m_systemScheme)
        return;
    // Stored before the signal, because the bindings read the toggle again while it is being
    // emitted.
    m_systemScheme = scheme;
    emit themeRowChanged();
}

QVariantList SidebarModel::routes() const
{
    // The keys are the names the view reads from each row, and the route is the text form that
    // select takes back.
    QVariantList out;
    for (const auto &row : routeRows())
        out.append(QVariantMap{{QStringLiteral("route"), QString::fromUtf8(core::toString(row.route))},
                               {QStringLiteral("label"), QString::fromUtf8(row.label)},
                               {QStringLiteral("icon"), QString::fromUtf8(row.icon)}});
    return out;
}

SidebarModel::ThemeToggle SidebarModel::currentToggle() const
{
    // With no model yet the toggle is worked out as for obsidiana, so the row has an icon and a
    // text from the start.
    return themeToggle(m_app ? m_app->theme() : design::Theme::obsidiana, fromDesign(m_systemScheme));
}

QString SidebarModel::themeIcon() const { return qs(currentToggle().icon); }
QString SidebarModel::themeText() const { return qs(currentToggle().text); }

QString SidebarModel::accountTitle() const { return m_app ? qs(accountTitle(m_app->authState())) : QString(); }

QString SidebarModel::accountStatus() const
{
    return m_app ? qs(accountStatus(m_app->authState(), m_app->pendingSignOut()).text) : QString();
}

QString SidebarModel::accountStatusToken() const
{
    // Without a model the text is empty, but the token still names a colour, so the view's lookup
    // does not get an empty name.
    return m_app ? qs(accountStatus(m_app->authState(), m_app->pendingSignOut()).token) : QStringLiteral("ink-200");
}

void SidebarModel::select(const QString &route)
{
    if (!m_app)
        return;
    m_app->setRouteName(route);
    m_app->setSidebarPeek(false);
}

// The account has no route of its own here; it opens within settings.
void SidebarModel::openAccount() { select(QStringLiteral("settings")); }

void SidebarModel::toggleTheme()
{
    // The next theme comes from the same toggle that the row shows, so a click does what the icon
    // and text were computed for.
    if (m_app)
        m_app->chooseTheme(QString::fromUtf8(core::toString(currentToggle().next)));
}

} // namespace taldo::app
