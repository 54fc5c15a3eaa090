#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QWindow;

namespace taldo::app {

// One running copy of the application per data folder, so that two copies
// never open the same athlete databases. The running copy listens on a local
// socket in the user's runtime folder and holds a lock file in the data
// folder; a later launch finds the socket taken, asks the running copy
// through it to raise its window, and ends without opening anything. A copy
// that died leaves a socket nobody answers and a stale lock: the next launch
// takes both over. A copy of another session, in another runtime folder,
// still holds the lock: a launch here then ends too, raising nothing.
// Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This copy runs: it holds the lock.
        first,
        // Another copy runs and was asked to raise its window.
        raisedOther,
        // Another copy runs and could not be asked.
        other,
    };

    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }

    // The socket of the copy that holds `dataFolder`.
    static QString socketPath(const QString &dataFolder, const QString &runtimeFolder);
    static QString lockPath(const QString &dataFolder);

    // Shows `window` in front, restored when minimised, and asks for the focus.
    static void bringToFront(QWindow &window);

signals:
    // A later launch asked for the window.
    void raiseRequested();

private:
    bool listen();
    bool askToRaise();
    void accept();

    QString m_socket;
    QLockFile m_lock;
    bool m_privateRuntime = false;
    std::unique_ptr<QLocalServer> m_server;
    Role m_role = Role::other;
};

} // namespace taldo::app
