/*
 * Turns the app model's state and a given fetch time into the chip list that QML binds to. The
 * list is not stored: chips() reads the sign-in state, reachability and clock on each call, so the
 * signals sent by setApp, setFetchedAt and the app's own changes are what make a binding read it
 * again.
 */
#include "app/screens/plan/FreshnessChipModel.h"

#include "app/screens/plan/FreshnessChip.h"
#include "app/screens/plan/PlanViewData.h"

namespace taldo::app {

FreshnessChipModel::FreshnessChipModel(QObject *parent) : QObject(parent) {}

void FreshnessChipModel::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (app) {
        connect(app, &AppModel::authStateChanged, this, &FreshnessChipModel::chipsChanged);
        m_online.watch(app->onlineChanges(), this, [this](bool) { emit chipsChanged(); });
    }
    emit appChanged();
    emit chipsChanged();
}

void FreshnessChipModel::setFetchedAt(const QDateTime &at)
{
    if (at == m_fetchedAt)
        return;
    m_fetchedAt = at;
    emit fetchedAtChanged();
    emit chipsChanged();
}

QVariantList FreshnessChipModel::chips() const
{
    if (!m_app)
        return {};
    const bool signedOut = std::holds_alternative<sync::SignedOut>(m_app->authState());
    // An invalid time becomes no time at all, which gives "Sin datos en caché" instead of a
    // made-up date.
    const std::optional<core::Instant> fetched =
        m_fetchedAt.isValid() ? std::optional(core::Instant::fromUnixMilliseconds(m_fetchedAt.toMSecsSinceEpoch()))
                              : std::nullopt;
    return PlanViewData::chips(
        FreshnessChip::chips(signedOut, m_app->reachability().isOnline(), fetched, m_app->clock().wall()));
}

} // namespace taldo::app
