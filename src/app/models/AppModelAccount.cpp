/*
 * Moves the app between signed-in, guest and signed-out use. Signing in and signing out both close
 * the open partition, change the account state, then open a partition again. A ride in progress
 * blocks that switch: signOut and sessionExpired then only set a flag, and signOutIfPending acts
 * on it once no ride is running. Banners are set and cleared along the way to tell the athlete
 * which of these cases applies.
 */
#include "app/models/AppModel.h"

#include "core/support/Text.h"
#include "runtime/LogCategories.h"
#include "store/Paths.h"

namespace taldo::app {

namespace {

constexpr std::string_view lockedBanner = "Cuenta bloqueada: la app sigue funcionando en local.";
constexpr std::string_view expiredContinueBanner = "Sesión expirada: inicia sesión para que la subida continúe.";
constexpr std::string_view expiredBanner = "Sesión expirada: inicia sesión de nuevo.";
constexpr std::string_view expiredAfterRideBanner = "Sesión expirada: inicia sesión de nuevo al terminar.";
constexpr std::string_view quitRefusedBanner = "Termina el entrenamiento antes de salir.";
constexpr std::string_view lowBatteryPrefix = "Batería baja: ";

const QString startAsGuestKey = QStringLiteral("taldo.startAsGuest");

// Status 0 gets a fixed no-connection text; a problem with another status, say 401, passes through
// with its own message.
api::Problem shownProblem(const api::Problem &problem)
{
    if (problem.status == 0)
        return api::Problem(0, "Sin conexión. Inténtalo de nuevo.");
    return problem;
}

std::string trimmed(std::string_view text) { return std::string(core::text::trimmed(text)); }

} // namespace

QCoro::Task<std::optional<api::Problem>> AppModel::requestCode(std::string email)
{
    if (!m_auth)
        co_return sync::AuthSession::notSignedIn();
    try {
        auto asking = m_auth->requestCode(trimmed(email));
        co_await std::move(asking);
    } catch (const api::Problem &problem) {
        co_return shownProblem(problem);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<api::Problem>> AppModel::signIn(std::string email, std::string code)
{
    if (!m_auth)
        co_return sync::AuthSession::notSignedIn();
    // Only the auth call sits in the try: on failure the coroutine returns before the partition,
    // auth state or guest flag has been touched.
    try {
        auto signingIn = m_auth->signIn(trimmed(email), trimmed(code));
        co_await std::move(signingIn);
    } catch (const api::Problem &problem) {
        co_return shownProblem(problem);
    }
    qCInfo(runtime::lcApp) << "signed in";
    clearBannerIf(expiredBanner);
    // Close, change state, open: no partition is open while the account state changes under it.
    co_await closePartition();
    setAuthState(m_auth->state());
    setGuest(false);
    m_env.defaults->remove(startAsGuestKey);
    co_await openPartition();
    co_return std::nullopt;
}

QCoro::Task<void> AppModel::continueAsGuest()
{
    qCInfo(runtime::lcApp) << "continue as guest";
    setGuest(true);
    m_env.defaults->setValue(startAsGuestKey, true);
    // An open guest partition is kept as it is. This happens after showLogin, which drops the
    // guest flag but leaves the partition open.
    if (m_db && m_athleteId == store::Paths::guest)
        co_return;
    co_await closePartition();
    co_await openPartition();
}

void AppModel::showLogin()
{
    // The login screen would hide a ride in progress.
    if (m_host.rideInProgress())
        return;
    setGuest(false);
    m_env.defaults->remove(startAsGuestKey);
}

QCoro::Task<void> AppModel::signOut()
{
    // Switching partitions under a ride would close its database and queue
    // its upload in another athlete's outbox: the ride ends first.
    if (m_host.rideInProgress()) {
        m_signOutAfterRide = true;
        co_return;
    }
    qCInfo(runtime::lcApp) << "sign out";
    // Both flags are cleared before the first suspension, so a signOutIfPending that runs
    // meanwhile finds nothing left to do.
    m_signOutAfterRide = false;
    setPendingSignOut(false);
    co_await closePartition();
    if (m_auth) {
        auto signingOut = m_auth->signOut();
        co_await std::move(signingOut);
    }
    setAuthState(sync::SignedOut{});
    setGuest(false);
    m_env.defaults->remove(startAsGuestKey);
    clearBannerIf(lockedBanner);
    clearBannerIf(expiredAfterRideBanner);
    setRoute(Route::home);
    co_await openPartition();
}

QCoro::Task<void> AppModel::signOutIfPending()
{
    clearBannerIf(quitRefusedBanner);
    if (!m_pendingSignOut && !m_signOutAfterRide)
        co_return;
    if (m_host.rideInProgress())
        co_return;
    // Read before signOut, which resets the flag. It tells an expired session, which gets a
    // banner, from a sign-out asked for during the ride, which gets none.
    const bool expired = m_pendingSignOut;
    if (expired)
        qCInfo(runtime::lcApp) << "deferred sign-out after the ride";
    co_await signOut();
    if (expired)
        setBanner(BannerLine{std::string(expiredContinueBanner), design::ChipTone::warn});
}

QCoro::Task<void> AppModel::refreshAuthState()
{
    if (!m_auth)
        co_return;
    const sync::AuthState state = m_auth->state();
    if (std::holds_alternative<sync::SignedIn>(state)) {
        // A sign-out already deferred to the end of the ride stands, even if the session reports
        // signed in again.
        if (m_pendingSignOut)
            co_return;
        if (std::holds_alternative<sync::Locked>(m_authState))
            clearBannerIf(lockedBanner);
        setAuthState(state);
    } else if (std::holds_alternative<sync::Locked>(state)) {
        // Already shown as locked: returning here keeps a repeated refresh from replacing a newer
        // banner.
        if (std::holds_alternative<sync::Locked>(m_authState))
            co_return;
        setAuthState(state);
        setBanner(BannerLine{std::string(lockedBanner), design::ChipTone::warn});
    } else if (!std::holds_alternative<sync::SignedOut>(m_authState)) {
        // Reached when the session is signed out but the model still says signed in or locked. If
        // both are signed out, nothing happens.
        co_await sessionExpired();
    }
}

QCoro::Task<void> AppModel::sessionExpired()
{
    if (m_host.rideInProgress()) {
        if (!m_pendingSignOut) {
            qCInfo(runtime::lcApp) << "session expired during a ride; sign-out deferred";
            setPendingSignOut(true);
        }
        setBanner(BannerLine{std::string(expiredAfterRideBanner), design::ChipTone::warn});
        co_return;
    }
    co_await signOut();
    // Set after signOut, so the banner appears once the partition has been switched.
    setBanner(BannerLine{std::string(expiredBanner), design::ChipTone::warn});
}

void AppModel::rideEnded()
{
    setSidebarPeek(false);
    // Matched by prefix, so the banner is found whatever text follows it.
    if (m_banner && m_banner->text.starts_with(lowBatteryPrefix))
        setBanner(std::nullopt);
}

} // namespace taldo::app
