#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace taldo::app {

// Paints the signal gauge: four bars aligned at the bottom, the lit ones in
// ink-000, the others in line-200. `rssi` is a number of dBm or undefined.
class RSSIBarsItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant rssi READ rssi WRITE setRssi NOTIFY rssiChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    Q_PROPERTY(int litBars READ litBars NOTIFY rssiChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY rssiChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY rssiChanged)

public:
    explicit RSSIBarsItem(QQuickItem *parent = nullptr);

    QVariant rssi() const { return m_rssi; }
    void setRssi(const QVariant &rssi);
    // Design.Scheme: 0 light, 1 dark.
    int scheme() const { return m_scheme; }
    void setScheme(int scheme);
    int litBars() const;
    QString tooltip() const;
    QString accessibleLabel() const;

    void paint(QPainter *painter) override;

signals:
    void rssiChanged();
    void schemeChanged();

private:
    std::optional<std::int64_t> value() const;

    QVariant m_rssi;
    int m_scheme = 1;
};

} // namespace taldo::app
