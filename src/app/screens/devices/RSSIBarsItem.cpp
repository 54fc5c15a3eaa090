/*
 * Draws the signal gauge from a QML value. Each new reading or scheme is stored, announced and
 * followed by update(), which schedules a repaint. The bar count, the tooltip, the spoken label
 * and the painting all read the number through value(), so they agree on what counts as no
 * reading.
 */
#include "app/screens/devices/RSSIBarsItem.h"

#include "app/screens/devices/RSSIBars.h"
#include "design/Tokens.h"

#include <QPainter>

namespace taldo::app {

RSSIBarsItem::RSSIBarsItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Four bars of 4 and three gaps of 2 make a width of 22.
    setImplicitWidth(RSSIBars::barCount * RSSIBars::barWidth + (RSSIBars::barCount - 1) * RSSIBars::spacing);
    setImplicitHeight(RSSIBars::height);
    setAntialiasing(true);
}

void RSSIBarsItem::setRssi(const QVariant &rssi)
{
    if (rssi == m_rssi)
        return;
    m_rssi = rssi;
    emit rssiChanged();
    update();
}

void RSSIBarsItem::setScheme(int scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit schemeChanged();
    update();
}

std::optional<std::int64_t> RSSIBarsItem::value() const
{
    bool ok = false;
    const qint64 v = m_rssi.toLongLong(&ok);
    // Undefined, null and text that is not a number all count as no reading.
    return m_rssi.isValid() && !m_rssi.isNull() && ok ? std::optional<std::int64_t>(v) : std::nullopt;
}

int RSSIBarsItem::litBars() const { return RSSIBars::litBars(value()); }

QString RSSIBarsItem::tooltip() const { return QString::fromStdString(RSSIBars::tooltip(value())); }

QString RSSIBarsItem::accessibleLabel() const { return QString::fromStdString(RSSIBars::accessibleLabel(value())); }

void RSSIBarsItem::paint(QPainter *painter)
{
    const auto scheme = m_scheme == 0 ? design::ColorScheme::light : design::ColorScheme::dark;
    const QColor lit = design::Tokens::ink000().color(scheme);
    const QColor unlit = design::Tokens::line200().color(scheme);
    const int lights = litBars();
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < RSSIBars::barCount; ++i) {
        const double h = RSSIBars::barHeight(i);
        // The y axis grows downwards, so the top is the height less the bar: at a height of 18 the
        // first bar starts at 12 and the last at 0.
        const QRectF bar(i * (RSSIBars::barWidth + RSSIBars::spacing), height() - h, RSSIBars::barWidth, h);
        painter->setBrush(i < lights ? lit : unlit);
        painter->drawRoundedRect(bar, 1, 1);
    }
}

} // namespace taldo::app
