#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QScreen>
#include <QSize>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// Keeps a window inside the screen it is on. The window's least size (its
// whole size, for a window of fixed size) is the one it is designed for,
// cut down to the room the screen leaves it: the screen's available area,
// in logical points at any scale, less the frame the desktop draws around
// the window. It follows the window to another screen and the screen's
// changes (a new scale, a panel), and a window that does not fit any more
// is made to fit. What its content then lacks in room it scrolls.
//
// A window of fixed size offers no maximize, and still takes any size the
// desktop imposes (maximized, tiled, full screen): a Wayland compositor
// configures such a state with its size and ends the client that draws
// another. There the window keeps no largest size, and no least one where
// the screen is short of the designed size (the panels' room is not known
// there), so that the size it is given is the one it draws; elsewhere a
// desktop may be refused, and the window's largest size is its fitted size
// too. Main thread.
class ScreenFit : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The size the window is designed for: its least, or its only one.
    Q_PROPERTY(QSize designed READ designed WRITE setDesigned NOTIFY designedChanged)
    Q_PROPERTY(bool fixed READ fixed WRITE setFixed NOTIFY fixedChanged)
    // The designed size as far as the screen has room for it.
    Q_PROPERTY(QSize fitted READ fitted NOTIFY fittedChanged)

public:
    explicit ScreenFit(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    QSize designed() const { return m_designed; }
    void setDesigned(QSize size);
    bool fixed() const { return m_fixed; }
    void setFixed(bool fixed);
    QSize fitted() const { return m_fitted; }

    // `designed` cut down to what `room` holds once `frame` is drawn
    // around it; never below one point.
    static QSize fit(QSize designed, QSize room, QMargins frame);
    // The window's least size for `fitted`, the designed size as far as
    // the screen has room for it.
    static QSize least(QSize designed, QSize fitted);
    // Whether a desktop may impose a size on a window that the window's
    // largest size refuses: Wayland's configured states must be drawn at
    // the size they come with.
    static bool imposesSizes();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void windowChanged();
    void designedChanged();
    void fixedChanged();
    void fittedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QScreen *screen);
    void apply();

    QPointer<QWindow> m_window;
    QPointer<QScreen> m_screen;
    QSize m_designed;
    QSize m_fitted;
    QMargins m_frame;
    bool m_fixed = false;
    bool m_complete = false;
};

} // namespace taldo::app
