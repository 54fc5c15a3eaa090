/*
 * Paints a ring with three slanted strokes inside it, scaled from a 100-unit design to the shorter
 * side of the item. The size property sets only the implicit size, so an explicit width or height
 * decides what is drawn.
 */
#include "app/screens/shell/TaldoMark.h"

#include <QPainter>
#include <QPainterPath>

namespace taldo::app {

TaldoMark::TaldoMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void TaldoMark::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void TaldoMark::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TaldoMark::paint(QPainter *painter) { draw(*painter, std::min(width(), height()), m_color); }

void TaldoMark::draw(QPainter &painter, qreal side, const QColor &color)
{
    // Designed on a 100-unit square.
    const qreal s = side / 100;
    // The ring's line is centred on its edge: 6 - 3.5 = 2.5 units stay free on each side, so the
    // pen is not cut off.
    QPen pen(color, 7 * s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(6 * s, 6 * s, 88 * s, 88 * s));
    QPainterPath strokes;
    for (qreal x : {30.0, 44.0, 58.0}) {
        // Each moveTo starts a separate stroke; the first runs from (30, 68) up to (42, 32).
        strokes.moveTo(x * s, 68 * s);
        strokes.lineTo((x + 12) * s, 32 * s);
    }
    painter.drawPath(strokes);
    painter.restore();
}

} // namespace taldo::app
