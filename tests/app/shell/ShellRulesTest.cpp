/*
 * Checks the static rules that decide what the sidebar and the root view show, without building
 * either view. Each rule maps plain inputs, such as the sign-in state, the theme or a banner's
 * text, to a value that is compared directly. Texts are compared exactly, so a change of wording
 * must be made here too.
 */
#include "app/screens/shell/RootModel.h"
#include "app/screens/shell/SidebarModel.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using design::ColorScheme;
using design::Theme;
using sync::Locked;
using sync::SignedIn;
using sync::SignedOut;

TEST(Sidebar, RowsFollowTheRoutes)
{
    const auto &rows = SidebarModel::routeRows();
    ASSERT_EQ(rows.size(), allRoutes.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].route, allRoutes[i]);
    // Fixed positions catch a reordering of the routes, which the loop alone would miss because
    // both sides would move together.
    EXPECT_EQ(rows[2].label, "Biblioteca");
    EXPECT_EQ(rows.back().label, "Ajustes");
    EXPECT_EQ(rows.back().icon, "gearshape");
}

TEST(Sidebar, AccountRow)
{
    struct Case {
        sync::AuthState state;
        bool pendingSignOut;
        std::string title;
        SidebarModel::StatusLine status;
    };
    // A pending sign-out changes the status of a signed-in account only: the title keeps the
    // address, but the status reads as expired. For a locked account the lock wins, whether the
    // code is 402 or 403.
    const std::vector<Case> cases{
        {SignedIn{"u-1", "ana@example.org"}, false, "ana@example.org", {"Conectado a TALDO", "ink-200"}},
        {SignedIn{"u-1", std::nullopt}, false, "Cuenta TALDO", {"Conectado a TALDO", "ink-200"}},
        {SignedOut{}, false, "Sin cuenta", {"Datos solo en este equipo", "ink-200"}},
        {Locked{403}, false, "Cuenta TALDO", {"Cuenta bloqueada", "atacama"}},
        {Locked{402}, true, "Cuenta TALDO", {"Cuenta bloqueada", "atacama"}},
        {SignedIn{"u-1", "ana@example.org"}, true, "ana@example.org", {"Sesión expirada", "atacama"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SidebarModel::accountTitle(c.state), c.title);
        EXPECT_EQ(SidebarModel::accountStatus(c.state, c.pendingSignOut), c.status) << c.title;
    }
}

// The toggle flips what is seen and never picks "system".
TEST(Sidebar, ThemeToggle)
{
    using T = SidebarModel::ThemeToggle;
    // With the system theme the icon follows the scheme on screen, and the target is its opposite:
    // dark shows the moon and leads to sal.
    EXPECT_EQ(SidebarModel::themeToggle(Theme::system, ColorScheme::dark), (T{"moon", "Tema: Sistema", Theme::sal}));
    EXPECT_EQ(SidebarModel::themeToggle(Theme::system, ColorScheme::light),
              (T{"sun.max", "Tema: Sistema", Theme::obsidiana}));
    // An explicit theme decides alone, even when the scheme passed in contradicts it.
    EXPECT_EQ(SidebarModel::themeToggle(Theme::obsidiana, ColorScheme::light),
              (T{"moon", "Tema: Obsidiana", Theme::sal}));
    EXPECT_EQ(SidebarModel::themeToggle(Theme::sal, ColorScheme::dark), (T{"sun.max", "Tema: Sal", Theme::obsidiana}));
}

TEST(Root, GateNavigationAndBanner)
{
    using Gate = RootModel::Gate;
    // While the first argument is false the gate is progress, even for a signed-in account.
    EXPECT_EQ(RootModel::gateFor(false, SignedIn{"u-1", {}}, false), Gate::progress);
    EXPECT_EQ(RootModel::gateFor(true, SignedOut{}, false), Gate::login);
    // The third argument lets a signed-out user past the login.
    EXPECT_EQ(RootModel::gateFor(true, SignedOut{}, true), Gate::shell);
    EXPECT_EQ(RootModel::gateFor(true, Locked{403}, false), Gate::shell);

    using Nav = RootModel::Navigation;
    EXPECT_EQ(RootModel::navigationFor(false, true), Nav::sidebar);
    EXPECT_EQ(RootModel::navigationFor(true, false), Nav::rail);
    // When both flags are set, the first one's rail gives way to no navigation at all.
    EXPECT_EQ(RootModel::navigationFor(true, true), Nav::none);

    // The decision rests on the text and is case-sensitive: the same warning with a small "b"
    // cannot be closed.
    EXPECT_TRUE(RootModel::bannerClosable("Batería baja: HR Sim, CORE Sim"));
    EXPECT_FALSE(RootModel::bannerClosable("Sin conexión: la app sigue funcionando en local"));
    EXPECT_FALSE(RootModel::bannerClosable("batería baja: HR Sim"));
}

} // namespace
} // namespace taldo::app
