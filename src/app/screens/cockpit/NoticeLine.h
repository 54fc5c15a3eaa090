#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/ChipTone.h"
#include "design/ColorScheme.h"

#include <string>

namespace taldo::app {

// The cockpit's one-line message: a bar 3 points wide and 1.3 × size high,
// then the text upper-cased in the medium mono face, tracked 0.08 × size,
// both in the tone's colour. Screen readers get the text as written.
struct NoticeLine {
    Q_GADGET
    QML_VALUE_TYPE(noticeLine)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(qreal barWidth MEMBER barWidth)
    Q_PROPERTY(qreal barHeight MEMBER barHeight)
    Q_PROPERTY(qreal tracking MEMBER tracking)

public:
    static constexpr double spacing = 8;

    QString text;
    QString accessibleName;
    QColor color;
    qreal size = 0;
    qreal barWidth = 3;
    qreal barHeight = 0;
    qreal tracking = 0;

    static NoticeLine make(const std::string &text, design::ChipTone tone, double size, design::ColorScheme scheme);

    bool operator==(const NoticeLine &) const = default;
};

} // namespace taldo::app
