#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// Paints the battery glyph of a level: an outlined body with its terminal,
// filled to the glyph's step, in the badge's colour. Sized by `size`, the
// badge's text size.
class BatteryBadgeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString glyph READ glyph NOTIFY percentChanged)
    Q_PROPERTY(QString text READ text NOTIFY percentChanged)
    Q_PROPERTY(QString colorToken READ colorToken NOTIFY percentChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY percentChanged)

public:
    explicit BatteryBadgeItem(QQuickItem *parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString glyph() const;
    QString text() const;
    QString colorToken() const;
    QString accessibleLabel() const;

    void paint(QPainter *painter) override;

signals:
    void percentChanged();
    void sizeChanged();
    void colorChanged();

private:
    void resize();

    int m_percent = 0;
    qreal m_size = 11;
    QColor m_color;
};

} // namespace taldo::app
