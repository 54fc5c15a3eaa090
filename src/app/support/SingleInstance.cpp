#include "app/support/SingleInstance.h"

#include "runtime/LogCategories.h"
#include "runtime/PrivateFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace taldo::app {

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
// The running copy's answer once its window is up in front.
const QByteArray raisedAnswer = QByteArrayLiteral("raised\n");
// Between two looks at the lock of a copy that is ending.
constexpr std::chrono::milliseconds lockRetry{100};

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

// Only a folder of the user's own that nobody else may enter keeps another
// user from taking the socket's name first.
bool isPrivate(const QString &folder)
{
    const QFileInfo info(folder);
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return info.isDir() && info.ownerId() == ::getuid() && !(info.permissions() & others);
}

} // namespace

QString SingleInstance::socketPath(const QString &dataFolder, const QString &runtimeFolder)
{
    // A socket's path is short (108 bytes): the data folder is named by its hash.
    const QByteArray key =
        QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(runtimeFolder).filePath(QStringLiteral("taldo-trainer-") + QString::fromLatin1(key.left(16)) +
                                        QStringLiteral(".socket"));
}

QString SingleInstance::lockPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("taldo-trainer.lock"));
}

SingleInstance::SingleInstance(const QString &dataFolder, const QString &runtimeFolder, QObject *parent)
    : SingleInstance(dataFolder, runtimeFolder, Bounds{}, parent)
{
}

SingleInstance::SingleInstance(const QString &dataFolder, const QString &runtimeFolder, Bounds bounds,
                               QObject *parent)
    : QObject(parent), m_socket(socketPath(dataFolder, runtimeFolder)), m_lockPath(lockPath(dataFolder)),
      m_lock(m_lockPath), m_bounds(bounds)
{
    QDir().mkpath(dataFolder);
    QDir().mkpath(runtimeFolder);
    m_privateRuntime = isPrivate(runtimeFolder);
    if (!m_privateRuntime)
        qCWarning(runtime::lcApp) << "single instance: the runtime folder" << runtimeFolder << "is not private";
    // Held for the whole run: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstance::stopAnswering);

    // The socket's name is taken first, atomically, so that a later launch
    // finds it from the start.
    const bool asked = m_privateRuntime && !listen();
    if (asked && askToRaise() == Answer::raised) {
        m_role = Role::raisedOther;
        return;
    }
    // Unanswered, the copy that holds the socket may be ending: it lets go
    // of the lock as it does. Meanwhile another launch may take over; it is
    // asked again, and answers once its window is up.
    const QDeadlineTimer deadline(asked ? m_bounds.lock : std::chrono::milliseconds(0));
    while (!lock()) {
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(runtime::lcApp) << "single instance: cannot lock" << m_lockPath << m_lock.error();
            m_keptOut = KeptOut::noLock;
        } else if (!asked) {
            m_keptOut = KeptOut::otherSession;
        } else if (deadline.hasExpired()) {
            m_keptOut = KeptOut::noAnswer;
        } else {
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(lockRetry.count(), deadline.remainingTime())));
            if (askToRaise(deadline) == Answer::raised) {
                m_role = Role::raisedOther;
                return;
            }
            continue;
        }
        m_server.reset();
        m_role = Role::keptOut;
        return;
    }
    m_role = Role::first;
    // Nobody answered on the socket: it is an ended or dead copy's, and is ours now.
    if (m_privateRuntime && !m_server) {
        QLocalServer::removeServer(m_socket);
        if (!listen())
            qCWarning(runtime::lcApp) << "single instance: cannot listen on" << m_socket;
    }
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::stopAnswering() { m_answering = false; }

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt moves its socket into place, over one
    // that exists; without them the name is taken or refused in one step.
    if (!server->listen(m_socket))
        return false;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    m_server = std::move(server);
    return true;
}

bool SingleInstance::lock()
{
    // Made the user's only from the start: the file names this process and
    // the host. Nothing else of the process makes files this early.
    const ::mode_t before = ::umask(0077);
    const bool locked = m_lock.tryLock(0);
    ::umask(before);
    // One that an earlier version made readable by others is tightened,
    // whoever holds it now.
    runtime::PrivateFiles::restrict(QFile::encodeName(m_lockPath).toStdString());
    return locked;
}

SingleInstance::Answer SingleInstance::askToRaise() { return askToRaise(QDeadlineTimer(m_bounds.answer)); }

SingleInstance::Answer SingleInstance::askToRaise(const QDeadlineTimer &until)
{
    const QDeadlineTimer deadline = std::min(until, QDeadlineTimer(m_bounds.answer));
    QLocalSocket socket;
    socket.connectToServer(m_socket);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Answer::none;
    socket.write(raiseRequest);
    socket.flush();
    // Turned away (the copy is ending), or no word in time (it is stuck).
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return Answer::none;
    }
    return socket.readLine() == raisedAnswer ? Answer::raised : Answer::none;
}

void SingleInstance::accept()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // One short request; anything else is dropped.
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > raiseRequest.size())
                    peer->disconnectFromServer();
                return;
            }
            if (peer->readLine() == raiseRequest && m_answering) {
                qCInfo(runtime::lcApp) << "single instance: a second launch raised the window";
                emit raiseRequested();
                peer->write(raisedAnswer);
            }
            // Written out before the connection closes.
            peer->disconnectFromServer();
        });
    }
}

void SingleInstance::bringToFront(QWindow &window)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.showNormal();
    else
        window.show();
    window.raise();
    window.requestActivate();
}

} // namespace taldo::app
