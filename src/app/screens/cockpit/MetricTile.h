#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "app/screens/cockpit/SplitHalves.h"
#include "app/screens/cockpit/TileNote.h"
#include "app/screens/cockpit/WorkoutTile.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The figure tile: one value with its unit, or the sources side by side,
// an optional band at the bottom and a note. Without a current value but
// with an older one, that one is shown in ink-200 with a freshness dot and
// its age, and the info button gives its place to the dot.
struct MetricTile {
    Q_GADGET
    QML_VALUE_TYPE(metricTile)
    Q_PROPERTY(taldo::app::WorkoutTile frame MEMBER frame)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(taldo::app::SplitHalves halves MEMBER halves)
    Q_PROPERTY(taldo::app::TileNote note MEMBER note)
    Q_PROPERTY(bool stale MEMBER stale)
    Q_PROPERTY(QVariant dotAge MEMBER dotAge)
    Q_PROPERTY(qreal dotSize MEMBER dotSize)
    Q_PROPERTY(bool hasBand MEMBER hasBand)
    Q_PROPERTY(QStringList info MEMBER info)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    struct Input {
        std::string title{};
        std::optional<std::string> value{};
        std::optional<std::string> unit{};
        std::optional<std::string> latest{};
        std::optional<double> age{};
        std::optional<std::string> footnote{};
        std::optional<std::string> footnoteLead{};
        double size = 0;
        std::optional<QColor> background{};
        std::optional<QColor> accent{};
        std::optional<QColor> valueColor{};
        bool band = false;
        std::optional<QColor> footnoteColor{};
        std::optional<std::vector<SplitHalf>> halves{};
        std::string accessibilitySource{};
        std::optional<std::vector<std::string>> info{};
        bool tappable = false;
        friend bool operator==(const Input &, const Input &) = default;
    };

    WorkoutTile frame;
    MonoFigure figure;   // when there are no halves
    SplitHalves halves;  // shown with halves
    TileNote note;
    bool stale = false;
    QVariant dotAge;     // the freshness dot's age, shown when stale
    qreal dotSize = 0;
    bool hasBand = false;
    QStringList info;    // the info popover's lines, when its button shows
    QString accessibleName;

    static MetricTile make(const Input &input, const design::CockpitText &text, design::ColorScheme scheme);

    bool operator==(const MetricTile &) const = default;
};

} // namespace taldo::app
