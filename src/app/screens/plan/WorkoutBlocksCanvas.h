#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/plan/PlanHelpers.h"

#include <vector>

namespace taldo::app {

// Paints a workout's block chart as WorkoutBlocksGeometry lays it out for
// the item's size and scheme. `blocks` holds a std::vector<core::WorkoutBlock>
// handed over from C++. Main thread.
class WorkoutBlocksCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant blocks READ blocks WRITE setBlocks NOTIFY blocksChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    Q_PROPERTY(int count READ count NOTIFY blocksChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY blocksChanged)
    // Shown instead of the chart when there are no blocks.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit WorkoutBlocksCanvas(QQuickItem *parent = nullptr);

    QVariant blocks() const { return QVariant::fromValue(m_blocks); }
    void setBlocks(const QVariant &blocks);
    // Design.Scheme: 0 light, 1 dark.
    int scheme() const { return m_scheme; }
    void setScheme(int scheme);
    int count() const { return static_cast<int>(m_blocks.size()); }
    QString accessibleName() const;
    static QString emptyText();

    void paint(QPainter *painter) override;

signals:
    void blocksChanged();
    void schemeChanged();

private:
    std::vector<core::WorkoutBlock> m_blocks;
    int m_scheme = 1;
};

} // namespace taldo::app
