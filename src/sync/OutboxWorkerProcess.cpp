/*
 * Sends one item and turns the answer into its next stored state. process marks the item in flight
 * and calls perform, which sends it, refreshes the tokens once after a 401 and sends once more;
 * classify maps a refusal to an outcome. process then stores that outcome and only afterwards
 * awaits the callbacks, so they find the result saved. A stopped attempt that brought an error
 * leaves the item as it was before.
 */
#include "sync/OutboxWorker.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "sync/AuthSession.h"
#include "sync/LogPrivacy.h"
#include "sync/OutboxPayload.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;

namespace {

std::string detailOr(const api::Problem &problem, std::string_view text)
{
    return problem.detail ? *problem.detail : std::string(text);
}

} // namespace

OutboxWorker::Outcome OutboxWorker::classify(const api::Problem &problem, OutboxKind kind)
{
    const bool upload = kind == OutboxKind::uploadRide;
    const std::int64_t status = problem.status;
    if (status == 0)
        return Outcome::retry("Sin conexión");
    // A success status arriving as a problem means the answer could not be used, so the item is
    // sent again.
    if (status >= 200 && status <= 299)
        return Outcome::retry("Respuesta inválida del servidor; se reintentará");
    switch (status) {
    case 401:
        // process compares the stored error with this exact text to decide whether to call
        // onAuthProblem, so the constant has to be used here.
        return Outcome::retry(std::string(sessionExpired));
    case 402:
        return Outcome::blocked(402, "Cuenta bloqueada por facturación");
    case 403:
        return Outcome::blocked(403, "Cuenta suspendida");
    case 404:
        return Outcome::failed("Ya no existe en TALDO");
    case 408:
        return Outcome::retry("El servidor tardó demasiado en responder");
    case 409:
        // A conflict ends the item: failed items are not sent again by themselves. The server's
        // own detail, when there is one, replaces the fixed text.
        return Outcome::failed(detailOr(problem, upload ? "Esta sesión está en la papelera; restáurala desde la web"
                                                        : "La sesión cambió en TALDO; se descartó el cambio local"));
    case 413:
        return Outcome::failed(detailOr(problem, "Archivo demasiado grande (máximo 25 MB)"));
    case 422:
        return Outcome::failed(detailOr(problem, upload ? "La API rechazó el archivo" : "La API rechazó los datos"));
    case 429: {
        Outcome outcome = Outcome::retry("Demasiadas solicitudes; se reintentará");
        // Kept as received; process reads it against the time at which the outcome is recorded.
        outcome.retryAfter = problem.retryAfter;
        return outcome;
    }
    default:
        break;
    }
    if (status >= 500 && status <= 599) {
        Outcome outcome = Outcome::retry("Error del servidor (" + std::to_string(status) + ")");
        if (status == 503)
            outcome.retryAfter = problem.retryAfter;
        return outcome;
    }
    // Statuses not listed above end the item, a 400 for example, since they fall outside the
    // ranges that are retried.
    return Outcome::failed(detailOr(problem, upload ? "No se pudo subir la sesión" : "No se pudo guardar la sesión"));
}

std::optional<double> OutboxWorker::retryAfterSeconds(std::string_view value, core::Instant now)
{
    const QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Digits alone are seconds: "120" gives 120. Something like "-5" or "1.5" goes on to the date
    // form, does not parse there and gives nothing.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        return ok ? std::optional(seconds) : std::nullopt;
    }
    // The preferred form ("Sun, 06 Nov 1994 08:49:37 GMT"), always in GMT.
    QString bare = text;
    // The pattern below has no zone, so the suffix is cut off. A date without it is accepted too
    // and also read as UTC.
    if (bare.endsWith(QStringLiteral(" GMT")))
        bare.chop(4);
    // The C locale reads the English day and month names whatever the system language is.
    QDateTime at = QLocale::c().toDateTime(bare, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    if (!at.isValid())
        return std::nullopt;
    // The parsed value counts as local time; this relabels the same clock reading as UTC without
    // shifting it.
    at.setTimeSpec(Qt::UTC);
    // A date 90 s ahead gives 90, a past one a negative number, which process ignores because it
    // is below its own delay.
    return static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0 - now.unixSeconds();
}

QCoro::Task<bool> OutboxWorker::process(OutboxItem item, std::stop_token stop)
{
    // The untouched copy is what a cancelled attempt writes back: state, attempt count and times.
    const OutboxItem before = item;
    item.state = OutboxState::inFlight;
    item.updatedAt = m_clock->wall();
    // Stored before the request, so that a send the application does not survive can be
    // recognised: the row stays in flight and outboxHousekeeping of a later pass returns it to the
    // queue.
    co_await save(item);

    const Outcome outcome = co_await perform(item, stop);
    item.updatedAt = m_clock->wall();
    switch (outcome.kind) {
    case Outcome::Kind::retry: {
        item.state = OutboxState::pending;
        item.attempts += 1;
        // Doubles with each attempt: 2 s after the first, 8 s after the third, 256 s after the
        // eighth, and 300 s from the ninth on. A Retry-After can only lengthen this: with a delay
        // of 2 s, an answer of 1 leaves 2, 10 gives 10, and 900 gives 300.
        double delay = std::min(std::pow(2.0, static_cast<double>(std::min<std::int64_t>(item.attempts, 16))),
                                maxBackoff);
        // The server's own pace, within the longest backoff.
        if (outcome.retryAfter)
            if (const auto asked = retryAfterSeconds(*outcome.retryAfter, item.updatedAt); asked && *asked > delay)
                delay = std::min(*asked, maxBackoff);
        // The random part, below one second, keeps items that failed together from falling due at
        // the same instant.
        item.nextAttempt = item.updatedAt + delay + QRandomGenerator::system()->generateDouble();
        item.lastError = outcome.message;
        break;
    }
    case Outcome::Kind::blocked:
        item.state = OutboxState::blocked;
        item.lastError = outcome.message;
        // Without an auth session the block is recorded in the item alone.
        if (m_auth) {
            auto locking = runtime::callOn(m_auth, [auth = m_auth, status = outcome.status] { auth->markLocked(status); });
            co_await std::move(locking);
        }
        break;
    case Outcome::Kind::failed:
        item.state = OutboxState::failed;
        item.lastError = outcome.message;
        break;
    case Outcome::Kind::done:
        item.state = OutboxState::done;
        item.lastError.reset();
        break;
    case Outcome::Kind::cancelled:
        co_await save(before);
        // Not counted by runOnce, and no callback runs.
        co_return false;
    }
    qCDebug(runtime::lcOutbox, "outbox %s %s -> %s", privateArgument, privateArgument, privateArgument);
    co_await save(item);

    if (item.state == OutboxState::done && item.kind == OutboxKind::uploadRide && m_onRideUploaded) {
        std::optional<UploadRidePayload> payload;
        try {
            payload = OutboxPayload::decode<UploadRidePayload>(item.payload);
        } catch (const std::exception &) {
            payload.reset();
        }
        if (payload) {
            // A copy in this frame keeps the function object alive until its task has finished.
            const auto callback = m_onRideUploaded;
            co_await callback(std::move(*payload));
        }
    }
    // The expired text comes from classify or from a failed refresh in perform; such an item is
    // still pending and will be retried, yet the account problem is reported now.
    if ((item.state == OutboxState::blocked || item.lastError == sessionExpired) && m_onAuthProblem) {
        const auto callback = m_onAuthProblem;
        co_await callback();
    }
    co_return true;
}

QCoro::Task<OutboxWorker::Outcome> OutboxWorker::perform(OutboxItem item, std::stop_token stop)
{
    // One attempt, and a second one after a refreshed token.
    const auto attempt = [this, &item, &stop]() -> QCoro::Task<std::optional<SendError>> {
        try {
            co_await send(item, stop);
        } catch (const SendError &e) {
            co_return e;
        }
        co_return std::nullopt;
    };
    // No value means "refresh the tokens and try again", which happens only for a 401 on the first
    // attempt with an auth session present.
    const auto verdict = [&](const SendError &error, bool mayRefresh) -> std::optional<Outcome> {
        // Checked before the error, since a request cut short fails with an error that says
        // nothing about the item. A send that succeeded despite the stop still counts as done.
        if (stop.stop_requested())
            return Outcome::cancelled();
        switch (error.kind()) {
        case SendError::Kind::local:
            return Outcome::failed(error.message());
        case SendError::Kind::retry:
            return Outcome::retry(error.message());
        case SendError::Kind::problem:
            if (mayRefresh && error.problemValue().status == 401 && m_auth)
                return std::nullopt;
            return classify(error.problemValue(), item.kind);
        }
        return classify(error.problemValue(), item.kind);
    };

    const std::optional<SendError> first = co_await attempt();
    if (!first)
        co_return Outcome::done();
    if (const auto outcome = verdict(*first, true))
        co_return *outcome;

    // Reached only when m_auth is set, which refreshTokens relies on.
    auto refreshing = refreshTokens(stop);
    if (const std::optional<std::int64_t> refreshFailure = co_await std::move(refreshing)) {
        if (stop.stop_requested())
            co_return Outcome::cancelled();
        // Status 0 is reported as a missing connection, any other as an expired session, which
        // makes process call onAuthProblem.
        co_return Outcome::retry(*refreshFailure == 0 ? "Sin conexión" : std::string(sessionExpired));
    }
    const std::optional<SendError> second = co_await attempt();
    if (!second)
        co_return Outcome::done();
    // With mayRefresh false the verdict has a value in every case, so a second 401 becomes a retry
    // and not another refresh.
    co_return *verdict(*second, false);
}

QCoro::Task<std::optional<std::int64_t>> OutboxWorker::refreshTokens(std::stop_token stop)
{
    try {
        auto refreshing = runtime::callOn(m_auth, [auth = m_auth](std::stop_token s) { return auth->forceRefresh(s); },
                                          stop);
        co_await std::move(refreshing);
    } catch (const api::Problem &problem) {
        // Returned as a value, not thrown, so perform can tell a lost connection from a refused
        // session.
        co_return problem.status;
    } catch (const std::exception &) {
        co_return 401; // the session is gone or the wait was stopped
    }
    co_return std::nullopt;
}

} // namespace taldo::sync
