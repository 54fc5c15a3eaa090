#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace taldo::app {

// Where the desktop's animation preference comes from: answers once, later,
// with the desktop's "enable-animations" value, or nothing when it cannot say.
class MotionPreference {
public:
    virtual ~MotionPreference() = default;
    virtual void readEnableAnimations(std::function<void(std::optional<bool>)> done) = 0;
};

// The XDG desktop portal's settings (org.freedesktop.portal.Settings.Read of
// org.gnome.desktop.interface enable-animations) on the session bus, asked
// without blocking.
class PortalMotionPreference : public MotionPreference {
public:
    void readEnableAnimations(std::function<void(std::optional<bool>)> done) override;

    // The portal wraps the value in one or more variants; a value that is
    // not a boolean says nothing.
    static std::optional<bool> fromReply(const QVariant &reply);
};

// Whether the cockpit moves less: on only when the desktop says animations
// are off; read once at start, and motion stays on until an answer comes or
// when none does. Main thread.
class ReduceMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool on READ on NOTIFY onChanged)

public:
    explicit ReduceMotion(MotionPreference &preference, QObject *parent = nullptr);

    // The instance QML sees; without one set, the first use asks the portal.
    static void setInstance(ReduceMotion *instance);
    static ReduceMotion *create(QQmlEngine *, QJSEngine *);

    bool on() const { return on_; }

signals:
    void onChanged();

private:
    bool on_ = false;
};

} // namespace taldo::app
