/*
 * Holds the inputs of the metric strip for QML and keeps the variant and cells derived from them.
 * Each input setter drops an equal value, stores a new one, emits metricsChanged and calls
 * relayout, so handlers of that signal still read the previous variant and cells. The open popover
 * is separate state that relayout does not touch.
 */
#include "app/screens/cockpit/MetricStripModel.h"

#include "app/screens/cockpit/MetricStrip.h"

namespace taldo::app {

MetricStripModel::MetricStripModel(QObject *parent) : QObject(parent) { relayout(); }

// A variant that cannot be converted yields an empty vector, which clears the strip.
void MetricStripModel::setMetrics(const QVariant &metrics) { setMetrics(metrics.value<std::vector<StripMetric>>()); }

void MetricStripModel::setMetrics(std::vector<StripMetric> metrics)
{
    if (metrics == metrics_)
        return;
    metrics_ = std::move(metrics);
    emit metricsChanged();
    relayout();
}

// The field must be one of this object's own measures, because relayout reads the members and not
// the value passed.
void MetricStripModel::setMeasure(qreal &field, qreal value)
{
    if (value == field)
        return;
    field = value;
    emit metricsChanged();
    relayout();
}

void MetricStripModel::setSize(qreal size) { setMeasure(size_, size); }
void MetricStripModel::setLabelSize(qreal size) { setMeasure(text_.label, size); }
void MetricStripModel::setNoteSize(qreal size) { setMeasure(text_.note, size); }
void MetricStripModel::setAvailableWidth(qreal width) { setMeasure(width_, width); }

void MetricStripModel::setScheme(int scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit metricsChanged();
    relayout();
}

void MetricStripModel::setInfoShown(int index, bool shown)
{
    // Closing takes effect just for the open cell: with 2 open, (1, false) leaves 2 open and (2,
    // false) gives -1.
    const int next = shown ? index : (infoOpen_ == index ? -1 : infoOpen_);
    if (next == infoOpen_)
        return;
    infoOpen_ = next;
    emit infoOpenChanged();
}

void MetricStripModel::relayout()
{
    const auto variant = static_cast<int>(MetricStrip::variantFor(metrics_, width_, size_, text_));
    auto cells = MetricStrip::cells(metrics_, StripVariant::all()[static_cast<std::size_t>(variant)], size_, text_,
                                    scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark);
    if (variant != variant_) {
        variant_ = variant;
        emit variantChanged();
    }
    if (cells != cells_) {
        cells_ = std::move(cells);
        emit cellsChanged();
    }
}

} // namespace taldo::app
