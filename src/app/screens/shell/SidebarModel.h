#pragma once

#include "app/models/AppModel.h"
#include "app/support/Route.h"
#include "design/ColorScheme.h"
#include "design/Theme.h"
#include "sync/AuthState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// What the sidebar shows and does: one row per route, the theme toggle and
// the account row. The view binds to it; every command goes to the app
// model. Main thread.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    // Design.Scheme of the desktop, for the theme toggle under "system".
    Q_PROPERTY(int systemScheme READ systemScheme WRITE setSystemScheme NOTIFY themeRowChanged)
    // Each row: { route, label, icon }.
    Q_PROPERTY(QVariantList routes READ routes CONSTANT)
    Q_PROPERTY(QString themeIcon READ themeIcon NOTIFY themeRowChanged)
    Q_PROPERTY(QString themeText READ themeText NOTIFY themeRowChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY accountChanged)
    Q_PROPERTY(QString accountStatus READ accountStatus NOTIFY accountChanged)
    // The colour token of the status line.
    Q_PROPERTY(QString accountStatusToken READ accountStatusToken NOTIFY accountChanged)

public:
    struct RouteRow {
        Route route;
        std::string_view label;
        std::string_view icon;
    };
    struct StatusLine {
        std::string text;
        std::string token;
        friend bool operator==(const StatusLine &, const StatusLine &) = default;
    };
    struct ThemeToggle {
        std::string icon;
        std::string text;
        design::Theme next;
        friend bool operator==(const ThemeToggle &, const ThemeToggle &) = default;
    };

    explicit SidebarModel(QObject *parent = nullptr);

    static const std::vector<RouteRow> &routeRows();
    static std::string accountTitle(const sync::AuthState &state);
    static StatusLine accountStatus(const sync::AuthState &state, bool pendingSignOut);
    // The toggle flips what the athlete sees; it never picks "system".
    static ThemeToggle themeToggle(design::Theme theme, design::ColorScheme system);

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    int systemScheme() const { return m_systemScheme; }
    void setSystemScheme(int scheme);
    QVariantList routes() const;
    QString themeIcon() const;
    QString themeText() const;
    QString accountTitle() const;
    QString accountStatus() const;
    QString accountStatusToken() const;

    // Shows a route and ends a peek at the sidebar during a ride.
    Q_INVOKABLE void select(const QString &route);
    Q_INVOKABLE void openAccount();
    Q_INVOKABLE void toggleTheme();

signals:
    void appChanged();
    void themeRowChanged();
    void accountChanged();

private:
    ThemeToggle currentToggle() const;

    QPointer<AppModel> m_app;
    int m_systemScheme;
};

} // namespace taldo::app
