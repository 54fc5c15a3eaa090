#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace taldo::app {

// An invisible item that reports the window it lives in, one turn of the
// event loop after it enters or leaves a window or is completed (none when
// it has no window then). Main thread.
class WindowAccessor : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowAccessor(QQuickItem *parent = nullptr);

    std::function<void(QWindow *)> onWindow;

signals:
    void windowReported(QWindow *window);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void post();
};

} // namespace taldo::app
