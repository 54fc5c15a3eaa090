#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/ColorScheme.h"

#include <optional>
#include <string>

namespace taldo::app {

// The frame every cockpit tile is drawn in: a panel (inset 12, spacing 6,
// radius 8, 1-point border; none of them scales) with an upper-case title
// row. What sits at the row's trailing end is the first of: the unit label,
// the accessory, the room kept for the info button. A tappable tile is one
// button with hover help and an accessibility hint.
struct WorkoutTile {
    Q_GADGET
    QML_VALUE_TYPE(workoutTile)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QString labelUnit MEMBER labelUnit)
    Q_PROPERTY(bool hasLabelUnit MEMBER hasLabelUnit)
    Q_PROPERTY(QColor labelUnitColor MEMBER labelUnitColor)
    Q_PROPERTY(bool hasAccessory MEMBER hasAccessory)
    Q_PROPERTY(bool showsInfo MEMBER showsInfo)
    Q_PROPERTY(bool tappable MEMBER tappable)
    Q_PROPERTY(QString toolTip MEMBER toolTip)
    Q_PROPERTY(QString accessibleHint MEMBER accessibleHint)

public:
    static constexpr double inset = 12;
    static constexpr double spacing = 6;
    static constexpr double radius = 8;
    static constexpr double borderWidth = 1;
    static constexpr double accentOpacity = 0.6;
    static constexpr double titleMinimumScale = 0.7;

    QString title;
    QColor background;
    QColor border;
    QString labelUnit;
    bool hasLabelUnit = false;
    QColor labelUnitColor;
    bool hasAccessory = false;
    // The info button is laid over the title row (only with neither unit
    // label nor accessory).
    bool showsInfo = false;
    bool tappable = false;
    QString toolTip;
    QString accessibleHint;

    struct Input {
        std::string title{};
        std::optional<QColor> background{};
        std::optional<QColor> accent{};
        std::optional<std::string> labelUnit{};
        bool accessory = false;
        bool info = false;
        bool tappable = false;
    };
    static WorkoutTile make(const Input &input, design::ColorScheme scheme);

    bool operator==(const WorkoutTile &) const = default;
};

} // namespace taldo::app
