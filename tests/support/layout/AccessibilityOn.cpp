/*
 * Switches accessibility on through Qt's private platform integration and returns what QAccessible
 * then reports, or false when the platform offers no accessibility object.
 */
#include "support/layout/AccessibilityOn.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace taldo::app::test {

bool turnAccessibilityOn()
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (!accessibility)
        return false;
    accessibility->setActive(true);
    return QAccessible::isActive();
}

} // namespace taldo::app::test
