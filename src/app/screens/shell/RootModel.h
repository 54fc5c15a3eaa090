#pragma once

#include "app/models/AppModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The rules of the main window's content: what covers it (a progress mark
// until start-up has finished, the login screen while nobody is signed in
// and the athlete did not choose to work as a guest, else the shell), what
// the navigation column holds, and which banner carries a close button.
// Entering the devices route builds the device manager.
// Main thread.
class RootModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    // "progress", "login" or "shell".
    Q_PROPERTY(QString gate READ gate NOTIFY gateChanged)
    // "Cerrar" for the low-battery banner, else empty (no button).
    Q_PROPERTY(QString bannerActionTitle READ bannerActionTitle NOTIFY bannerActionChanged)

public:
    enum class Gate { progress, login, shell };
    enum class Navigation { sidebar, rail, none };

    explicit RootModel(QObject *parent = nullptr);

    static Gate gateFor(bool isStarted, const sync::AuthState &state, bool isGuest);
    static Navigation navigationFor(bool sidebarCollapsed, bool fullScreen);
    static bool bannerClosable(const std::string &text);

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    QString gate() const;
    QString bannerActionTitle() const;

    // "sidebar", "rail" or "none".
    Q_INVOKABLE static QString navigation(bool sidebarCollapsed, bool fullScreen);

signals:
    void appChanged();
    void gateChanged();
    void bannerActionChanged();

private:
    QPointer<AppModel> m_app;
};

} // namespace taldo::app
