#pragma once

#include "app/support/RideHost.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace taldo::app {

// The ride host: through it the interface sees and drives a ride. Main
// thread. No ride session can be attached in this build: hasCore() is false.
class SessionModel : public RideHost {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool hasCore READ hasCore NOTIFY coreChanged)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)

public:
    using RideHost::RideHost;
    ~SessionModel() override;

    // The instance QML sees as the SessionModel singleton; main makes it.
    static void setInstance(SessionModel *model);
    static SessionModel *create(QQmlEngine *, QJSEngine *);

    bool hasCore() const override { return false; }
    bool isStarting() const override { return m_isStarting; }
    void setStarting(bool starting);

private:
    bool m_isStarting = false;
};

} // namespace taldo::app
