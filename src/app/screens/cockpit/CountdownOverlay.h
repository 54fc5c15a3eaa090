#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QFont>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/Countdown.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"

#include <optional>

namespace taldo::app {

// The card laid over the cockpit at step changes: the seconds to the next
// step and its summary, the step just entered, or the end of the workout's
// steps. Figures never go below 160, 64, 18 and 24 points; each line may
// shrink to half to fit. It never takes clicks.
struct CountdownOverlay {
    Q_GADGET
    QML_VALUE_TYPE(countdownOverlay)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString first MEMBER first)
    Q_PROPERTY(QFont firstFont MEMBER firstFont)
    Q_PROPERTY(QString second MEMBER second)
    Q_PROPERTY(QFont secondFont MEMBER secondFont)
    Q_PROPERTY(QColor dim MEMBER dim)
    Q_PROPERTY(QColor ink MEMBER ink)

public:
    static constexpr double spacing = 12;
    static constexpr double sideInset = 24;
    static constexpr double radius = 8;
    static constexpr double enterScale = 0.9;
    static constexpr int animationMs = 200;

    bool shown = false;
    QString first;
    QFont firstFont;
    QString second;  // empty for the end of the steps
    QFont secondFont;
    QColor dim;
    QColor ink;

    static CountdownOverlay make(const std::optional<Countdown> &countdown, double big,
                                 const design::CockpitText &text, design::ColorScheme scheme);

    bool operator==(const CountdownOverlay &) const = default;
};

} // namespace taldo::app
