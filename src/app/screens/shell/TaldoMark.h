#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The brand mark: a ring crossed by three slanted strokes, drawn in one
// colour at any size. Its implicit size is `size` by `size`.
class TaldoMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit TaldoMark(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;
    // Draws the mark into the square of side `side` at the origin.
    static void draw(QPainter &painter, qreal side, const QColor &color);

signals:
    void sizeChanged();
    void colorChanged();

private:
    qreal m_size = 28;
    QColor m_color = Qt::black;
};

} // namespace taldo::app
