#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// One source of a split tile: its formatted value, name and value colour.
struct SplitHalf {
    std::optional<std::string> value{};
    std::string name;
    std::optional<QColor> color{};
    friend bool operator==(const SplitHalf &, const SplitHalf &) = default;
};

// One column of a split as drawn.
struct SplitColumn {
    Q_GADGET
    QML_VALUE_TYPE(splitColumn)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(QString name MEMBER name)

public:
    MonoFigure figure;
    QString name;
    bool operator==(const SplitColumn &) const = default;
};

// The sources of a tile side by side: equal columns `gap` apart (0.12 of the
// tile's value size, at least 6 points), each value at 0.62 of that size over
// its name, a 1-point line before every column but the first.
struct SplitHalves {
    Q_GADGET
    QML_VALUE_TYPE(splitHalves)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QVariantList columns MEMBER columns)
    Q_PROPERTY(qreal gap MEMBER gap)
    Q_PROPERTY(qreal valueSize MEMBER valueSize)
    Q_PROPERTY(qreal nameSize MEMBER nameSize)
    Q_PROPERTY(QColor nameColor MEMBER nameColor)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    bool shown = false;
    QVariantList columns;  // SplitColumn
    qreal gap = 0;
    qreal valueSize = 0;
    qreal nameSize = 0;
    QColor nameColor;
    QColor divider;
    QString accessibleName;

    static SplitHalves make(const std::vector<SplitHalf> &halves, double size, const design::CockpitText &text,
                            design::ColorScheme scheme);

    bool operator==(const SplitHalves &) const = default;
};

} // namespace taldo::app

Q_DECLARE_METATYPE(taldo::app::SplitColumn)
