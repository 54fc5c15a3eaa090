/*
 * Paints a circled "i" with plain QPainter calls, scaled to the item's actual size. The setters
 * ignore an unchanged value; a new one emits glyphChanged and schedules a repaint, and a new size
 * also moves the implicit size that layouts read.
 */
#include "app/screens/cockpit/InfoGlyphItem.h"

#include "design/Tokens.h"

#include <QPainter>

#include <algorithm>

namespace taldo::app {

InfoGlyphItem::InfoGlyphItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
    setImplicitSize(size_, size_);
}

void InfoGlyphItem::setGlyphSize(qreal size)
{
    if (size == size_)
        return;
    size_ = size;
    setImplicitSize(size_, size_);
    emit glyphChanged();
    update();
}

void InfoGlyphItem::setScheme(int scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit glyphChanged();
    update();
}

QColor InfoGlyphItem::color() const
{
    // Scheme 0 is light; any other number, the initial 1 included, is dark.
    return design::Tokens::ink200().color(scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark);
}

void InfoGlyphItem::paint(QPainter *painter)
{
    // The laid-out size may differ from size_, so the glyph fits the shorter side. The negated
    // test also rejects NaN.
    const double side = std::min(width(), height());
    if (!(side > 0))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(width() / 2, height() / 2);
    const double stroke = std::max(1.0, side * 0.08);
    // Half the stroke falls outside the radius, so it is taken off to keep the ring inside the
    // item: side 12 gives stroke 1 and radius 5.5.
    const double r = side / 2 - stroke / 2;
    QPen pen(color(), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(centre, r, r);
    painter->drawLine(QPointF(centre.x(), centre.y() - side * 0.02), QPointF(centre.x(), centre.y() + side * 0.24));
    painter->setPen(Qt::NoPen);
    painter->setBrush(color());
    painter->drawEllipse(QPointF(centre.x(), centre.y() - side * 0.22), stroke * 0.75, stroke * 0.75);
    painter->restore();
}

} // namespace taldo::app
