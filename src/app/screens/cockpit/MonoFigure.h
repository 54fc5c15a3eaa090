#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace taldo::app {

// What a MonoValue draws: a figure (undefined shows "—"), an optional unit,
// the figure's size, an optional colour (undefined is the default ink) and
// the unit's share of the size.
struct MonoFigure {
    Q_GADGET
    QML_VALUE_TYPE(monoFigure)
    Q_PROPERTY(QVariant value MEMBER value)
    Q_PROPERTY(QVariant unit MEMBER unit)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(QVariant color MEMBER color)
    Q_PROPERTY(qreal unitRatio MEMBER unitRatio)

public:
    QVariant value;
    QVariant unit;
    qreal size = 0;
    QVariant color;
    qreal unitRatio = 0.4;

    static MonoFigure make(const std::optional<std::string> &value, const std::optional<std::string> &unit,
                           double size, const std::optional<QColor> &color, double unitRatio = 0.4)
    {
        MonoFigure f;
        if (value)
            f.value = QString::fromStdString(*value);
        if (unit)
            f.unit = QString::fromStdString(*unit);
        f.size = size;
        if (color)
            f.color = *color;
        f.unitRatio = unitRatio;
        return f;
    }

    // The text MonoValue draws.
    QString shownText() const { return value.isValid() ? value.toString() : QStringLiteral("—"); }
    // The figure as the reader says it: its value and unit, "sin dato" without a value.
    QString spokenText() const
    {
        if (!value.isValid())
            return QStringLiteral("sin dato");
        return unit.isValid() ? value.toString() + u' ' + unit.toString() : value.toString();
    }

    bool operator==(const MonoFigure &) const = default;
};

} // namespace taldo::app
