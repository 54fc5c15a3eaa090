#pragma once

#include "app/support/BannerLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The rules of the sign-in screen: when an address may be sent, what the
// code field keeps, the texts of its steps and buttons, and which banner of
// the app model it shows.
class LoginView {
public:
    LoginView() = delete;

    static constexpr std::string_view expiredText = "Sesión expirada: inicia sesión de nuevo.";

    // Cut of spaces of any kind and tabs (not line breaks) at both ends.
    static std::string trimmed(std::string_view email);
    // Has "@" and ".", and neither begins nor ends with "@".
    static bool emailValid(std::string_view email);
    // The first six decimal digits of any script, as ASCII digits; every
    // other character (fractions and other numerals too) is dropped.
    static std::string filterCode(std::string_view code);
    static std::string hint(std::string_view email);
    static std::string sendTitle(bool busy);
    static std::string signInTitle(bool busy);
    static bool signInEnabled(std::string_view code, bool busy);
    // "Cambiar correo" and "Continuar sin cuenta": not while a request is in flight.
    static bool leaveEnabled(bool busy) { return !busy; }
    // Only the session expiry is shown here.
    static std::optional<BannerLine> banner(const std::optional<BannerLine> &appBanner);
    static std::string versionLine();
};

} // namespace taldo::app
