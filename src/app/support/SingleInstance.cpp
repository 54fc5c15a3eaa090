#include "app/support/SingleInstance.h"

#include "runtime/LogCategories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QWindow>

#include <unistd.h>

namespace taldo::app {

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");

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
    : QObject(parent), m_socket(socketPath(dataFolder, runtimeFolder)), m_lock(lockPath(dataFolder))
{
    QDir().mkpath(dataFolder);
    QDir().mkpath(runtimeFolder);
    m_privateRuntime = isPrivate(runtimeFolder);
    if (!m_privateRuntime)
        qCWarning(runtime::lcApp) << "single instance: the runtime folder" << runtimeFolder << "is not private";
    // Held for the whole run: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);

    // The socket's name is taken first, atomically, so that a later launch
    // finds it from the start.
    if (m_privateRuntime && !listen()) {
        if (askToRaise()) {
            m_role = Role::raisedOther;
            return;
        }
    }
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError)
            qCWarning(runtime::lcApp) << "single instance: cannot lock" << lockPath(dataFolder) << m_lock.error();
        m_server.reset();
        m_role = Role::other;
        return;
    }
    m_role = Role::first;
    // Nobody answered on the socket: it is a dead copy's, and is ours now.
    if (m_privateRuntime && !m_server) {
        QLocalServer::removeServer(m_socket);
        if (!listen())
            qCWarning(runtime::lcApp) << "single instance: cannot listen on" << m_socket;
    }
}

SingleInstance::~SingleInstance() = default;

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

bool SingleInstance::askToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(m_socket);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(raiseRequest);
    const bool sent = socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    return sent;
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
            if (peer->readLine() == raiseRequest) {
                qCInfo(runtime::lcApp) << "single instance: a second launch raised the window";
                emit raiseRequested();
            }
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
