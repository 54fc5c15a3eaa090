#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace taldo::app {

// Counts a sheet or popover of ours as open over the window this item is in,
// while `active`; the key monitor leaves a window's keys alone while anything
// is open over it. Main thread.
class OverlayCount : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit OverlayCount(QQuickItem *parent = nullptr);
    ~OverlayCount() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    // How many of our sheets and popovers are open over `window`.
    static int openOver(const QWindow *window);

signals:
    void activeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void recount();

    bool m_active = false;
    const QWindow *m_countedKey = nullptr;
};

} // namespace taldo::app
