#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QWindow;

namespace taldo::app {

// One running copy of the application per data folder, so that two copies
// never open the same athlete databases. The running copy listens on a local
// socket in the user's runtime folder and holds a lock file in the data
// folder; a later launch finds the socket taken and asks the running copy
// through it to raise its window. The running copy raises it and answers;
// with that answer the launch ends without opening anything.
//
// A copy that is ending turns the request away unanswered, and one stuck
// does not read it: a launch that gets no answer within a bound waits for
// the lock (the copy lets go of it as it ends) and then starts. A copy that
// died leaves a socket nobody answers and a stale lock: the next launch takes
// both over. A copy of another session, in another runtime folder, still
// holds the lock: a launch here is then kept out, as it is when the lock
// cannot be made at all.
//
// The lock file (it names the process and the host) is the user's only.
// Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This copy runs: it holds the lock.
        first,
        // Another copy runs, raised its window and said so.
        raisedOther,
        // This copy may not run: keptOut() says why.
        keptOut,
    };

    enum class KeptOut {
        none,
        // A copy of another session holds the data folder.
        otherSession,
        // A copy of this session holds it, and neither answered nor let go
        // of the lock in time: it is stuck, or still ending.
        noAnswer,
        // The lock file could not be made (no permission, no room).
        noLock,
    };

    // How long a launch waits for the running copy's answer and then, when
    // none came, for the lock. Real time: this runs before any event loop.
    struct Bounds {
        std::chrono::milliseconds answer{5000};
        std::chrono::milliseconds lock{15000};
    };

    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, Bounds bounds,
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    KeptOut keptOut() const { return m_keptOut; }
    const QString &lockFile() const { return m_lockPath; }

    // The socket of the copy that holds `dataFolder`.
    static QString socketPath(const QString &dataFolder, const QString &runtimeFolder);
    static QString lockPath(const QString &dataFolder);

    // Shows `window` in front, restored when minimised, and asks for the focus.
    static void bringToFront(QWindow &window);

    // The copy is ending: from now on a request is turned away unanswered,
    // and the launch that sent it waits for the lock instead. Done by itself
    // when the application is about to quit.
    void stopAnswering();

signals:
    // A later launch asked for the window.
    void raiseRequested();

private:
    enum class Answer { raised, none };

    bool listen();
    Answer askToRaise();
    Answer askToRaise(const QDeadlineTimer &until);
    bool lock();
    void accept();

    QString m_socket;
    QString m_lockPath;
    QLockFile m_lock;
    Bounds m_bounds;
    bool m_privateRuntime = false;
    bool m_answering = true;
    std::unique_ptr<QLocalServer> m_server;
    Role m_role = Role::keptOut;
    KeptOut m_keptOut = KeptOut::none;
};

} // namespace taldo::app
