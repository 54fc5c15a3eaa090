#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The circled "i" that marks a figure with an explanation, `size` points
// across, in ink-200; drawn by hand so it needs no icon theme. Main thread.
class InfoGlyphItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal size READ glyphSize WRITE setGlyphSize NOTIFY glyphChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY glyphChanged)

public:
    explicit InfoGlyphItem(QQuickItem *parent = nullptr);

    qreal glyphSize() const { return size_; }
    void setGlyphSize(qreal size);
    int scheme() const { return scheme_; }
    void setScheme(int scheme);
    QColor color() const;

    void paint(QPainter *painter) override;

signals:
    void glyphChanged();

private:
    qreal size_ = 12;
    int scheme_ = 1;
};

} // namespace taldo::app
