#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <map>

class QWindow;

namespace taldo::app {

// Whether a window of the application is in full screen, for the screen
// that holds it: read from every window when made, then set by any window
// that enters full screen and cleared by any that leaves it. Windows shown
// later are followed too. Main thread.
class FullScreenTracker : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY isFullScreenChanged)

public:
    explicit FullScreenTracker(QObject *parent = nullptr);
    ~FullScreenTracker() override;

    bool isFullScreen() const { return m_isFullScreen; }

    // Reads every window again: true when any is in full screen.
    void refresh();

    void classBegin() override {}
    void componentComplete() override { refresh(); }

signals:
    void isFullScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWindow *window);
    void stateChanged(QWindow *window, Qt::WindowStates states);
    void set(bool fullScreen);

    bool m_isFullScreen = false;
    // Each followed window and whether it was in full screen at its last change.
    std::map<QWindow *, bool> m_windows;
};

} // namespace taldo::app
