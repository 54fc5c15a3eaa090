/*
 * Caches the desktop's colour scheme at construction and refreshes it from an application-wide
 * event filter, while resolve keeps no state and works from the scheme its caller passes in.
 */
#include "app/screens/shell/Appearance.h"

#include "app/support/Design.h"
#include "core/support/Record.h"
#include "design/Theme.h"

#include <QEvent>
#include <QGuiApplication>

namespace taldo::app {

namespace {

int toDesign(design::ColorScheme scheme) { return scheme == design::ColorScheme::dark ? Design::Dark : Design::Light; }

} // namespace

Appearance::Appearance(QObject *parent) : QObject(parent), m_systemScheme(toDesign(design::systemColorScheme()))
{
    if (qApp)
        qApp->installEventFilter(this);
}

int Appearance::resolve(const QString &theme, int systemScheme)
{
    const auto system = systemScheme == Design::Dark ? design::ColorScheme::dark : design::ColorScheme::light;
    const auto parsed = core::parseEnum<design::Theme>(theme.toStdString()).value_or(design::Theme::system);
    return toDesign(design::resolvedScheme(parsed, system));
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on qApp sees the events of every object in the application's main thread, hence the
    // test of the watched object. A palette change that leaves the scheme as it was emits nothing.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const int scheme = toDesign(design::systemColorScheme());
        if (scheme != m_systemScheme) {
            m_systemScheme = scheme;
            emit systemSchemeChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace taldo::app
