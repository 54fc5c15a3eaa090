#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The desktop's colour scheme, re-read whenever the application palette
// changes, and the scheme the windows draw with for a theme. Main thread.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Design.Scheme of the desktop.
    Q_PROPERTY(int systemScheme READ systemScheme NOTIFY systemSchemeChanged)

public:
    explicit Appearance(QObject *parent = nullptr);

    int systemScheme() const { return m_systemScheme; }
    // Design.Scheme for a theme name ("system", "obsidiana", "sal") while the
    // desktop draws in `systemScheme`; an unknown name follows the desktop.
    Q_INVOKABLE static int resolve(const QString &theme, int systemScheme);

signals:
    void systemSchemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_systemScheme;
};

} // namespace taldo::app
