/*
 * Infers a light or dark scheme from the palette's window colour.
 */
#include "design/Theme.h"

#include <QGuiApplication>
#include <QPalette>

namespace taldo::design {

ColorScheme schemeOfWindowColor(const QColor &window)
{
    // An invalid colour counts as light, as does a lightness of exactly 128.
    return window.isValid() && window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme systemColorScheme()
{
    // The cast also fails for a plain QCoreApplication.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return ColorScheme::light;
    return schemeOfWindowColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

} // namespace taldo::design
