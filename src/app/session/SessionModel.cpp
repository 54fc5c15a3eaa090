#include "app/session/SessionModel.h"

#include <QJSEngine>
#include <QPointer>

namespace taldo::app {

namespace {
QPointer<SessionModel> g_instance;
}

SessionModel::~SessionModel()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void SessionModel::setInstance(SessionModel *model) { g_instance = model; }

SessionModel *SessionModel::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void SessionModel::setStarting(bool starting)
{
    if (starting == m_isStarting)
        return;
    m_isStarting = starting;
    emit isStartingChanged();
}

} // namespace taldo::app
