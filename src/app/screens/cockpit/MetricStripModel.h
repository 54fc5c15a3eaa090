#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/StripMetric.h"
#include "design/CockpitText.h"

#include <vector>

namespace taldo::app {

// The metric strip's state: the variant drawn (the first whose natural
// width fits the strip's width, else the last) and the one info popover
// open, by cell index. Main thread.
class MetricStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant metrics READ metrics WRITE setMetrics NOTIFY metricsChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY metricsChanged)
    Q_PROPERTY(qreal labelSize READ labelSize WRITE setLabelSize NOTIFY metricsChanged)
    Q_PROPERTY(qreal noteSize READ noteSize WRITE setNoteSize NOTIFY metricsChanged)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY metricsChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY metricsChanged)
    Q_PROPERTY(int variant READ variant NOTIFY variantChanged)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(int infoOpen READ infoOpen NOTIFY infoOpenChanged)

public:
    explicit MetricStripModel(QObject *parent = nullptr);

    QVariant metrics() const { return QVariant::fromValue(metrics_); }
    void setMetrics(const QVariant &metrics);
    void setMetrics(std::vector<StripMetric> metrics);
    qreal size() const { return size_; }
    void setSize(qreal size);
    qreal labelSize() const { return text_.label; }
    void setLabelSize(qreal size);
    qreal noteSize() const { return text_.note; }
    void setNoteSize(qreal size);
    qreal availableWidth() const { return width_; }
    void setAvailableWidth(qreal width);
    int scheme() const { return scheme_; }
    void setScheme(int scheme);

    int variant() const { return variant_; }
    QVariantList cells() const { return cells_; }
    // -1 while no popover is open.
    int infoOpen() const { return infoOpen_; }

    // The binding of cell `index`'s info button: true opens it (closing any
    // other), false closes it.
    Q_INVOKABLE void setInfoShown(int index, bool shown);

signals:
    void metricsChanged();
    void variantChanged();
    void cellsChanged();
    void infoOpenChanged();

private:
    void setMeasure(qreal &field, qreal value);
    void relayout();

    std::vector<StripMetric> metrics_;
    qreal size_ = 16;
    design::CockpitText text_{.title = 0, .label = 11, .note = 11, .control = 0, .legend = 0};
    qreal width_ = 0;
    int scheme_ = 1;
    int variant_ = 0;
    QVariantList cells_;
    int infoOpen_ = -1;
};

} // namespace taldo::app

Q_DECLARE_METATYPE(std::vector<taldo::app::StripMetric>)
