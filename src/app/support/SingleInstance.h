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
#include <optional>

class QWindow;

namespace taldo::app {

// One running copy of the application per data folder, so that two copies
// never open the same athlete databases. The running copy holds a lock file
// in the data folder and, while it holds it, listens on a local socket in
// the user's runtime folder: only the copy holding the lock makes that
// socket or removes it. A later launch finds the lock taken and asks the
// running copy through the socket to raise its window, handing it the
// activation token the desktop gave the launch: a Wayland compositor brings
// a window forward only with one. The running copy raises its window with
// that token and answers; with that answer the launch ends without opening
// anything. The token follows the request on a line of its own, which a
// copy of an earlier version leaves unread: it still raises its window.
//
// A copy that is ending turns the request away unanswered, one stuck does
// not read it, and one that has just taken the lock may not listen yet: the
// launch asks again while it waits for the lock (the copy lets go of it as
// it ends) and starts once it has it. Whether a copy holds the lock is told
// by the lock on the file itself, not by what the file says: while a copy
// holds it, an advisory lock is kept on the open file, and the system lets
// go of that however the process ends. A lock file that no process holds
// is stale whatever it names (a copy that died, a launch cut off as it made
// the file, a data folder copied from another computer): the launch takes
// it over, and the socket nobody answers with it. One that names a live
// copy of this program here is not: that copy is ending, has let go of the
// lock and removes the file next, and the launch waits for it. The owner of a lock that
// is held tells whether the copy is of another session: one on another
// host, or one that listens for this data folder in another runtime folder,
// keeps the launch out at once, as a lock file that cannot be made does.
//
// The lock file (it names the process and the host, in the lines of Qt's
// lock files) is the user's only. The copy removes it while it still holds
// its lock, and lets go of the lock after: a launch never finds the file
// unheld while its copy is still to remove it. Main thread.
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

    // How long a launch waits for one answer of the running copy, and how
    // long in all, from its first look, for an answer or the lock. Real
    // time: this runs before any event loop.
    struct Bounds {
        std::chrono::milliseconds answer{5000};
        std::chrono::milliseconds total{15000};
    };

    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent = nullptr);
    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, Bounds bounds,
                   QObject *parent = nullptr);
    // A launch that hands `activationToken` to the running copy.
    SingleInstance(const QString &dataFolder, const QString &runtimeFolder, Bounds bounds,
                   const QByteArray &activationToken, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    KeptOut keptOut() const { return m_keptOut; }
    const QString &lockFile() const { return m_lockPath; }

    // The socket of the copy that holds `dataFolder`.
    static QString socketPath(const QString &dataFolder, const QString &runtimeFolder);
    static QString lockPath(const QString &dataFolder);

    // The token the desktop started this launch with: XDG_ACTIVATION_TOKEN,
    // else DESKTOP_STARTUP_ID (X). Read before the application object takes
    // it from the environment; none when it is not a token.
    static QByteArray launchToken();
    // Whether `token` may be handed on: printable, without spaces, short.
    static bool isToken(const QByteArray &token);

    // Shows `window` in front, restored when minimised, and asks for the
    // focus, with the activation token of the launch that asked when there
    // is one. On Wayland the compositor gives the focus with a token only;
    // one that offers no activation leaves the window where it is.
    static void bringToFront(QWindow &window, const QByteArray &activationToken = {});

    // The copy is ending: from now on a request is turned away unanswered,
    // and the launch that sent it waits for the lock instead. Done by itself
    // when the application is about to quit.
    void stopAnswering();

signals:
    // A later launch asked for the window, with its activation token (none
    // when it had none, or is of an earlier version).
    void raiseRequested(const QByteArray &activationToken);

private:
    enum class Answer { raised, none };
    enum class Lock { taken, held, impossible };
    // The process that holds the lock, as its file names it.
    struct Owner {
        qint64 pid = 0;
        QString host;
    };

    bool listen();
    Answer askToRaise(const QDeadlineTimer &until);
    Lock lock();
    Lock tryLock();
    void unlock();
    bool takeOverUnheld();
    std::optional<Owner> owner() const;
    // Whether `owner` is a live copy of this program, on this machine and
    // since its last boot.
    bool isRunningCopy(const Owner &owner) const;
    bool ofAnotherSession(const Owner &owner) const;
    bool listensInAnotherFolder(qint64 pid) const;
    void accept();

    QString m_socket;
    QString m_lockPath;
    // Reads the owner the lock file names; never locks.
    QLockFile m_lockInfo;
    // The lock file this copy holds, open, with its lock.
    int m_lockFd = -1;
    Bounds m_bounds;
    QByteArray m_token;
    bool m_privateRuntime = false;
    bool m_answering = true;
    // After the lock: the socket goes first, while the lock still keeps
    // every other copy from making its own at that path.
    std::unique_ptr<QLocalServer> m_server;
    Role m_role = Role::keptOut;
    KeptOut m_keptOut = KeptOut::none;
};

} // namespace taldo::app
