#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// Lays its visible children out as ChipFlow decides, each at its implicit
// size. Its implicit height follows the lines for its width; without a width
// of its own everything goes on one line.
class ChipFlowItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit ChipFlowItem(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    qreal m_spacing = 6;
};

} // namespace taldo::app
