/*
 * Exposes BatteryBadge's rules to QML and paints the glyph from the same percentage. Each setter
 * ignores an equal value, then signals and asks for a repaint. The paint colour is whatever
 * `color` was set to; colorToken only reports a name and does not change it.
 */
#include "app/screens/devices/BatteryBadgeItem.h"

#include "app/screens/devices/BatteryBadge.h"
#include "app/support/ViewValues.h"

#include <QPainter>

namespace taldo::app {

namespace {


} // namespace

BatteryBadgeItem::BatteryBadgeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Sets the implicit size for the default text size, since setSize returns early when given
    // that same value.
    resize();
}

void BatteryBadgeItem::setPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    // This signal also refreshes the glyph, text, colour token and accessible label in QML
    // bindings.
    emit percentChanged();
    update();
}

void BatteryBadgeItem::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
    resize();
    update();
}

void BatteryBadgeItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void BatteryBadgeItem::resize()
{
    // A glyph about as tall as the text's capitals, twice as wide.
    setImplicitWidth(m_size * 1.9);
    setImplicitHeight(m_size * 0.9);
}

QString BatteryBadgeItem::glyph() const { return qs(BatteryBadge::glyph(m_percent)); }

QString BatteryBadgeItem::text() const { return QString::fromStdString(BatteryBadge::text(m_percent)); }

QString BatteryBadgeItem::colorToken() const { return qs(BatteryBadge::colorToken(m_percent)); }

QString BatteryBadgeItem::accessibleLabel() const
{
    return QString::fromStdString(BatteryBadge::accessibleLabel(m_percent));
}

void BatteryBadgeItem::paint(QPainter *painter)
{
    // The line scales with the text but never drops below 1: size 22 gives 2, size 8 still gives
    // 1.
    const qreal stroke = std::max<qreal>(1, m_size / 11);
    const qreal nub = m_size * 0.15;
    // A pen is centred on its path, so half a stroke of inset keeps the outline inside the item.
    const QRectF body(stroke / 2, stroke / 2, width() - nub - stroke, height() - stroke);
    painter->setPen(QPen(m_color, stroke));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(body, m_size * 0.18, m_size * 0.18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    // The terminal starts at the outline's outer edge and ends at the item's right edge, centred
    // in height.
    painter->drawRoundedRect(QRectF(body.right() + stroke / 2, height() * 0.32, nub, height() * 0.36), nub / 2,
                             nub / 2);
    // Half of this lies under the outline's inner half and beyond, leaving a gap one stroke wide
    // before the fill.
    const qreal inset = stroke * 1.5;
    const QRectF inside = body.adjusted(inset, inset, -inset, -inset);
    const int level = BatteryBadge::glyphLevel(m_percent);
    if (level > 0)
        painter->drawRoundedRect(QRectF(inside.left(), inside.top(), inside.width() * level / 100.0, inside.height()),
                                 m_size * 0.08, m_size * 0.08);
}

} // namespace taldo::app
