#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QQuickPaintedItem>

#include "core/structure/LocalStructure.h"
#include "design/ColorScheme.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace taldo::app {

// A workout drawn as blocks: one per step in riding order, as wide as the
// step is long and as high as its intensity in percent of FTP, coloured by
// power zone, against a dashed 100 % line. Steps without a power target
// stand at 40 % in ink-200; a step without a duration counts 300 s; watts
// without an FTP stand at 60 %. Nothing is cached. Main thread.
class WorkoutPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // A structure value (see QmlStructure.h).
    Q_PROPERTY(QVariant structure READ structureValue WRITE setStructureValue NOTIFY structureChanged)
    // Watts, or null.
    Q_PROPERTY(QVariant ftp READ ftpValue WRITE setFtpValue NOTIFY ftpChanged)
    // Design.Scheme.
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)

public:
    struct Block {
        double duration = 0;
        double from = 0;
        double to = 0;
        bool known = false;
        friend bool operator==(const Block &, const Block &) = default;
    };
    struct Scale {
        // Seconds across the whole width: at least 1.
        double total = 1;
        // Percent of FTP at the top edge: at least 120.
        double top = 120;
        friend bool operator==(const Scale &, const Scale &) = default;
    };

    static constexpr double openStepSeconds = 300;
    static constexpr double unknownPct = 40;
    static constexpr double wattsWithoutFtpPct = 60;

    explicit WorkoutPreview(QQuickItem *parent = nullptr);

    static std::vector<Block> blocks(const core::LocalStructure &structure, std::optional<double> ftp);
    static Scale scale(const std::vector<Block> &blocks);
    // The block shapes across a canvas of `size`, in order.
    static std::vector<QPolygonF> shapes(const std::vector<Block> &blocks, const Scale &scale, QSizeF size);
    static double y(double pct, const Scale &scale, double height) { return height * (1 - pct / scale.top); }
    static QColor color(const Block &block, design::ColorScheme scheme);
    // Background, blocks, the dashed 100 % line and the border.
    static void draw(QPainter &painter, QSizeF size, const core::LocalStructure &structure, std::optional<double> ftp,
                     design::ColorScheme scheme);

    void paint(QPainter *painter) override;

    QVariant structureValue() const;
    void setStructureValue(const QVariant &value);
    QVariant ftpValue() const;
    void setFtpValue(const QVariant &value);
    int scheme() const;
    void setScheme(int scheme);

signals:
    void structureChanged();
    void ftpChanged();
    void schemeChanged();

private:
    core::LocalStructure m_structure;
    std::optional<double> m_ftp;
    design::ColorScheme m_scheme = design::ColorScheme::dark;
};

} // namespace taldo::app
