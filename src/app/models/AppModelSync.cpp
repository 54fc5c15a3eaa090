/*
 * Runs one full sync on demand and reports the outcome as a banner line. It reads the identity,
 * pulls the data, sends the outbox and refreshes the sign-in state, in that order, and keeps going
 * when the identity fails.
 */
#include "app/models/AppModel.h"


namespace taldo::app {

std::string AppModel::syncText(const api::Problem &problem)
{
    switch (problem.status) {
    case 0:
        return "sin conexión.";
    case 401:
        return "la sesión caducó; vuelve a iniciar sesión.";
    case 402:
        return "cuenta bloqueada por facturación.";
    case 403:
        return "cuenta suspendida.";
    default:
        // Other statuses use the server's detail, or its title if there is none.
        return problem.detail.value_or(problem.title);
    }
}

QCoro::Task<BannerLine> AppModel::syncNow()
{
    if (!m_pull || !m_outboxWorker)
        co_return BannerLine{"La base de datos local no está abierta.", design::ChipTone::bad};
    if (!m_reachability->isOnline())
        co_return BannerLine{"Sin conexión: la app sigue funcionando en local", design::ChipTone::warn};
    // Lives until the coroutine returns, so it covers the whole cycle including the sending.
    const auto hold = holdWhileRunning(Held::syncCycle);
    const std::stop_token stop = m_lifetime.get_token();
    const sync::PullWorker pull = *m_pull;
    const std::shared_ptr<sync::OutboxWorker> worker = m_outboxWorker;
    std::optional<api::Problem> identityFailure;
    try {
        auto identity = pull.pullIdentity(stop);
        co_await std::move(identity);
    } catch (const api::Problem &problem) {
        // Only noted here: the pull and the sending still run, and this failure then takes
        // precedence over their summary.
        identityFailure = problem;
    }
    const auto [from, to] = calendarRange(m_env.clock->wall());
    auto pulling = pull.pullAll(from, to, stop);
    const sync::PullResult result = co_await std::move(pulling);
    // The model is going: nothing more is sent, and nobody reads the line.
    if (stop.stop_requested())
        co_return BannerLine{};
    // Sent before the outbox runs, so listeners can show the new data without waiting for the
    // uploads.
    emit pullFinished();
    auto sending = worker->runOnce(stop);
    const std::int64_t sent = co_await std::move(sending);
    auto refreshing = refreshAuthState();
    co_await std::move(refreshing);

    if (identityFailure)
        co_return BannerLine{"No se pudo leer la cuenta: " + syncText(*identityFailure), design::ChipTone::bad};
    const std::string summary =
        std::to_string(result.sessions) + " sesiones, " + std::to_string(sent) + " envíos";
    if (result.errors.empty())
        co_return BannerLine{"Sincronizado: " + summary + ".", design::ChipTone::good};
    // With 12 sessions, 3 sent and one error, the line reads "Sincronizado con 1 error (12
    // sesiones, 3 envíos): " and the error; with two it says "2 errores" and still quotes only the
    // first.
    const std::size_t n = result.errors.size();
    co_return BannerLine{"Sincronizado con " + std::to_string(n) + (n == 1 ? " error (" : " errores (") + summary +
                             "): " + result.errors.front(),
                         design::ChipTone::warn};
}

} // namespace taldo::app
