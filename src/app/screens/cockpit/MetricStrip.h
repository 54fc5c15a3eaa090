#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "app/screens/cockpit/StripMetric.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"

#include <cstddef>
#include <vector>

namespace taldo::app {

// One cell of the strip as drawn with a variant.
struct StripCell {
    Q_GADGET
    QML_VALUE_TYPE(stripCell)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(qreal labelSize MEMBER labelSize)
    Q_PROPERTY(QStringList info MEMBER info)
    Q_PROPERTY(bool hasInfo MEMBER hasInfo)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(qreal detailSize MEMBER detailSize)
    Q_PROPERTY(qreal padding MEMBER padding)
    Q_PROPERTY(QString toolTip MEMBER toolTip)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    QString label;  // upper-cased
    qreal labelSize = 0;
    QStringList info;
    bool hasInfo = false;
    MonoFigure figure;
    QString detail;  // empty when not shown
    qreal detailSize = 0;
    qreal padding = 0;
    QString toolTip;
    QString accessibleName;
    bool operator==(const StripCell &) const = default;
};

// The strip of secondary figures: cells separated by 1-point rules inset 8
// points from the row's edges, laid out with the first variant whose natural
// width fits, else the last. Widths are measured with the faces the row draws
// with, on one line at full size.
class MetricStrip {
public:
    MetricStrip() = delete;

    static constexpr double separatorInset = 8;
    static constexpr double captionSpacing = 4;
    static constexpr double radius = 8;
    static constexpr double valueUnitRatio = 0.6;

    // The faces of a caption, a value, its unit and a detail.
    static QFont labelFont(double size);
    static QFont detailFont(double size);

    static double detailSize(double size, const design::CockpitText &text);
    static bool showsDetail(const StripMetric &metric, const StripVariant &variant);
    static double naturalWidth(const std::vector<StripMetric> &metrics, const StripVariant &variant, double size,
                               const design::CockpitText &text);
    // The index into StripVariant::all() to draw in `width`.
    static std::size_t variantFor(const std::vector<StripMetric> &metrics, double width, double size,
                                  const design::CockpitText &text);
    static QVariantList cells(const std::vector<StripMetric> &metrics, const StripVariant &variant, double size,
                              const design::CockpitText &text, design::ColorScheme scheme);
};

} // namespace taldo::app

Q_DECLARE_METATYPE(taldo::app::StripCell)
