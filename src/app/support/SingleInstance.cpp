#include "app/support/SingleInstance.h"

#include "runtime/LogCategories.h"
#include "runtime/PrivateFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QWindow>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace taldo::app {

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
// Follows the request, in the same write, with the launch's activation token.
const QByteArray tokenLine = QByteArrayLiteral("token ");
constexpr qsizetype longestToken = 512;
// The running copy's answer once its window is up in front.
const QByteArray raisedAnswer = QByteArrayLiteral("raised\n");
// Between two looks at the lock of a copy that gave no answer.
constexpr std::chrono::milliseconds lockRetry{100};
// A listening socket's flag in the kernel's table of local sockets.
constexpr unsigned long acceptingConnections = 0x10000;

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

// The same folder however it is written (a link, a trailing slash).
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// One file, whatever its path.
struct FileId {
    ::dev_t device;
    ::ino_t inode;
    explicit FileId(const struct ::stat &file) : device(file.st_dev), inode(file.st_ino) {}
    friend bool operator==(const FileId &, const FileId &) = default;
};

std::optional<FileId> fileAt(const QString &path)
{
    struct ::stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return std::nullopt;
    return FileId(file);
}

// One look at whether a process holds the lock file. While a copy holds its
// lock, it keeps an exclusive flock() on the file it holds open, as Qt's lock
// files do (on NFS the server keeps it for the other computers too), and the
// system lets go of it however the process ends. A look takes that lock
// itself: when it can, nobody held it, and nobody else takes the file over
// until the look ends.
class Look {
public:
    explicit Look(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY))
    {
        struct ::stat file {};
        if (m_fd >= 0 && ::fstat(m_fd, &file) == 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            m_free = FileId(file);
    }
    ~Look()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;

    // The file, when nobody else held its lock.
    const std::optional<FileId> &free() const { return m_free; }
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::optional<FileId> m_free;
};

// Whether process `pid` has `file` open, other than through this process's
// `except`.
bool openedBy(qint64 pid, const FileId &file, int except)
{
    const bool self = pid == ::getpid();
    std::error_code error;
    std::filesystem::directory_iterator files("/proc/" + std::to_string(pid) + "/fd", error);
    for (; !error && files != std::filesystem::directory_iterator(); files.increment(error)) {
        if (self && files->path().filename() == std::to_string(except))
            continue;
        struct ::stat open {};
        if (::stat(files->path().c_str(), &open) == 0 && FileId(open) == file)
            return true;
    }
    return false;
}

// The program a process runs, by its file's name: a copy of this program
// updated while it ran still counts.
QString programOf(qint64 pid)
{
    std::error_code error;
    std::string target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error || target.empty())
        return {};
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(target))).fileName();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ::ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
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
    : SingleInstance(dataFolder, runtimeFolder, bounds, QByteArray(), parent)
{
}

SingleInstance::SingleInstance(const QString &dataFolder, const QString &runtimeFolder, Bounds bounds,
                               const QByteArray &activationToken, QObject *parent)
    : QObject(parent), m_socket(socketPath(dataFolder, runtimeFolder)), m_lockPath(lockPath(dataFolder)),
      m_lockInfo(m_lockPath), m_bounds(bounds), m_token(isToken(activationToken) ? activationToken : QByteArray())
{
    QDir().mkpath(dataFolder);
    QDir().mkpath(runtimeFolder);
    m_privateRuntime = isPrivate(runtimeFolder);
    if (!m_privateRuntime)
        qCWarning(runtime::lcApp) << "single instance: the runtime folder" << runtimeFolder << "is not private";
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstance::stopAnswering);

    // The lock first: a launch that does not hold it never makes or removes
    // the socket, which is the lock holder's.
    const QDeadlineTimer deadline(m_bounds.total);
    bool waiting = false;
    for (Lock taking = lock(); taking != Lock::taken; taking = lock()) {
        if (taking == Lock::impossible) {
            m_keptOut = KeptOut::noLock;
            return;
        }
        if (m_privateRuntime && askToRaise(deadline) == Answer::raised) {
            m_role = Role::raisedOther;
            return;
        }
        const std::optional<Owner> holder = owner();
        if (holder && ofAnotherSession(*holder)) {
            m_keptOut = KeptOut::otherSession;
            return;
        }
        // A copy of this session that is ending, is stuck, or has just taken
        // the lock and listens next (or the lock went as it was read).
        if (deadline.hasExpired()) {
            m_keptOut = KeptOut::noAnswer;
            return;
        }
        if (!std::exchange(waiting, true))
            qCInfo(runtime::lcApp, "single instance: the copy holding the lock (process %lld) gave no answer; "
                                   "waiting for its lock",
                   static_cast<long long>(holder ? holder->pid : 0));
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(lockRetry.count(), deadline.remainingTime())));
    }
    m_role = Role::first;
    if (m_privateRuntime) {
        // A socket there is that of a copy that held the lock before and is
        // gone: it died, or was killed, before it could remove it.
        QLocalServer::removeServer(m_socket);
        if (!listen())
            qCWarning(runtime::lcApp) << "single instance: cannot listen on" << m_socket;
    }
}

SingleInstance::~SingleInstance()
{
    // The socket first, while the lock still keeps every other copy from
    // making its own at that path.
    m_server.reset();
    unlock();
}

void SingleInstance::stopAnswering() { m_answering = false; }

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt moves its socket into place, over one
    // that exists; without them it binds the name itself, refused when
    // anything is there.
    if (!server->listen(m_socket))
        return false;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    m_server = std::move(server);
    return true;
}

SingleInstance::Lock SingleInstance::lock()
{
    Lock taking = tryLock();
    if (taking == Lock::held && takeOverUnheld())
        taking = tryLock();
    // One that an earlier version made readable by others is tightened,
    // whoever holds it now.
    runtime::PrivateFiles::restrict(QFile::encodeName(m_lockPath).toStdString());
    return taking;
}

SingleInstance::Lock SingleInstance::tryLock()
{
    // Made as Qt makes its lock files, and read by them: made only where
    // none is, locked, then naming the process, its program, the host, the
    // machine and the boot. The user's only from the start: it names this
    // process and the host.
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            return Lock::held;
        qCWarning(runtime::lcApp, "single instance: cannot lock %s: %s", path.constData(), std::strerror(error));
        return Lock::impossible;
    }
    // A launch looking at the file at this moment holds its lock for the
    // look: this copy goes on with the file open, which the look sees.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        qCWarning(runtime::lcApp, "single instance: %s made, but not locked: %s", path.constData(), std::strerror(error));
    }
    const qint64 self = QCoreApplication::applicationPid();
    const QByteArray lines = QByteArray::number(self) + '\n' + programOf(self).toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                             QSysInfo::bootUniqueId() + '\n';
    if (!writeAll(fd, lines)) {
        const int error = errno;
        qCWarning(runtime::lcApp, "single instance: cannot write %s: %s", path.constData(), std::strerror(error));
        ::unlink(path.constData());
        ::close(fd);
        return Lock::impossible;
    }
    ::fdatasync(fd);
    m_lockFd = fd;
    return Lock::taken;
}

void SingleInstance::unlock()
{
    if (m_lockFd < 0)
        return;
    // Removed while it is held, and only when the path is still this file:
    // the moment the lock goes, the path is free for the next copy.
    struct ::stat held {};
    if (::fstat(m_lockFd, &held) == 0 && fileAt(m_lockPath) == FileId(held) &&
        ::unlink(QFile::encodeName(m_lockPath).constData()) != 0)
        qCWarning(runtime::lcApp) << "single instance: cannot remove" << m_lockPath;
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool SingleInstance::takeOverUnheld()
{
    // Nobody holds the file's lock, nor has the process it names the file
    // open: a copy that made the file just as a look held its lock goes on
    // without that lock, but with the file open, and names itself in it.
    // Nor is the process it names a copy of this program that runs here: a
    // copy over Qt's own lock file (an earlier version) lets go of its lock
    // before it removes the file, and the file taken over in between would
    // be the one its remove takes. It is waited for to end, however long
    // that gap lasts.
    const auto unheld = [this](const Look &look) -> std::optional<FileId> {
        if (!look.free())
            return std::nullopt;
        const std::optional<Owner> holder = owner();
        if (holder && holder->pid > 0 && openedBy(holder->pid, *look.free(), look.fd()))
            return std::nullopt;
        if (holder && isRunningCopy(*holder))
            return std::nullopt;
        return look.free();
    };
    std::optional<FileId> first;
    {
        const Look look(m_lockPath);
        first = unheld(look);
    }
    if (!first)
        return false;
    // One that starts makes the file before it locks it and names itself in
    // it: a look in between finds nobody holding a file that is held, or
    // names its copy, a moment later.
    QThread::msleep(static_cast<unsigned long>(lockRetry.count()));
    const Look look(m_lockPath);
    // Still the file looked at, and nobody can remove it while this look
    // holds its lock: a copy removes its own while it holds it (one over
    // Qt's lock file is waited for above), and Qt removes a stale one only
    // under its lock.
    if (unheld(look) != first || fileAt(m_lockPath) != first)
        return false;
    const std::optional<Owner> named = owner();
    const QString naming = named ? QStringLiteral("process %1 on %2").arg(named->pid).arg(named->host)
                                 : QStringLiteral("no process");
    qCInfo(runtime::lcApp, "single instance: no process holds the lock file %s (it names %s): taking it over",
           qPrintable(m_lockPath), qPrintable(naming));
    return ::unlink(QFile::encodeName(m_lockPath).constData()) == 0;
}

SingleInstance::Answer SingleInstance::askToRaise(const QDeadlineTimer &until)
{
    const QDeadlineTimer deadline = std::min(until, QDeadlineTimer(m_bounds.answer));
    QLocalSocket socket;
    socket.connectToServer(m_socket);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Answer::none;
    // One write: the running copy finds the token with the request.
    socket.write(m_token.isEmpty() ? raiseRequest : raiseRequest + tokenLine + m_token + '\n');
    socket.flush();
    // Turned away (the copy is ending), or no word in time (it is stuck).
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return Answer::none;
    }
    return socket.readLine() == raisedAnswer ? Answer::raised : Answer::none;
}

std::optional<SingleInstance::Owner> SingleInstance::owner() const
{
    Owner holder;
    QString application;
    if (!m_lockInfo.getLockInfo(&holder.pid, &holder.host, &application))
        return std::nullopt;
    return holder;
}

bool SingleInstance::isRunningCopy(const Owner &owner) const
{
    if (owner.pid <= 0 || owner.pid == QCoreApplication::applicationPid() || owner.host != QSysInfo::machineHostName())
        return false;
    // The same host's name on another machine (a data folder restored from
    // a backup), or this one before it started again: the process is not
    // the one the file names. Qt writes the machine and the boot after the
    // process, the program and the host.
    QFile file(m_lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const auto sameAs = [&lines](qsizetype line, const QByteArray &ours) {
        return lines.size() <= line || lines[line].isEmpty() || ours.isEmpty() || lines[line] == ours;
    };
    if (!sameAs(3, QSysInfo::machineUniqueId()) || !sameAs(4, QSysInfo::bootUniqueId()))
        return false;
    const QString program = programOf(owner.pid);
    return !program.isEmpty() && program == programOf(QCoreApplication::applicationPid());
}

bool SingleInstance::ofAnotherSession(const Owner &owner) const
{
    // A copy on another computer that shares the data folder. (One on this
    // host whose process is gone has left a stale lock, which lock() takes.)
    if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName())
        return true;
    return listensInAnotherFolder(owner.pid);
}

bool SingleInstance::listensInAnotherFolder(qint64 pid) const
{
    // The sockets listening on a path of this data folder's socket name
    // outside this runtime folder, by inode. Columns of the kernel's table:
    // Num RefCount Protocol Flags Type St Inode Path.
    const QFileInfo ours(m_socket);
    const QString ourFolder = canonicalFolder(ours.absolutePath());
    std::set<std::string> elsewhere;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (!(fields >> number >> references >> protocol >> flags >> type >> state >> inode))
            continue;
        std::getline(fields >> std::ws, path);
        if (path.empty() || !(std::strtoul(flags.c_str(), nullptr, 16) & acceptingConnections))
            continue;
        const QFileInfo socket(QFile::decodeName(QByteArray::fromStdString(path)));
        if (socket.fileName() == ours.fileName() && canonicalFolder(socket.absolutePath()) != ourFolder)
            elsewhere.insert("socket:[" + inode + "]");
    }
    if (elsewhere.empty())
        return false;
    // Which of them the owner holds open.
    std::error_code error;
    std::filesystem::directory_iterator files("/proc/" + std::to_string(pid) + "/fd", error);
    for (; !error && files != std::filesystem::directory_iterator(); files.increment(error)) {
        std::error_code unread;
        const std::filesystem::path target = std::filesystem::read_symlink(files->path(), unread);
        if (!unread && elsewhere.contains(target.string()))
            return true;
    }
    return false;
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
                QByteArray token;
                if (peer->canReadLine()) {
                    const QByteArray line = peer->readLine(tokenLine.size() + longestToken + 2).chopped(1);
                    if (line.startsWith(tokenLine) && isToken(line.mid(tokenLine.size())))
                        token = line.mid(tokenLine.size());
                }
                // The token itself is never logged: it is the launch's to give.
                qCInfo(runtime::lcApp) << "single instance: a second launch raised the window"
                                       << (token.isEmpty() ? "(no activation token)" : "with its activation token");
                emit raiseRequested(token);
                peer->write(raisedAnswer);
            }
            // Written out before the connection closes.
            peer->disconnectFromServer();
        });
    }
}

QByteArray SingleInstance::launchToken()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(name);
        if (isToken(token))
            return token;
    }
    return {};
}

bool SingleInstance::isToken(const QByteArray &token)
{
    return !token.isEmpty() && token.size() <= longestToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

void SingleInstance::bringToFront(QWindow &window, const QByteArray &activationToken)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.showNormal();
    else
        window.show();
    window.raise();
    // Qt's Wayland platform activates a window with the token it finds in
    // the environment, and takes it from there; one it did not take (no
    // Wayland, or no activation) does not reach the processes started later.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland && isToken(activationToken))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window.requestActivate();
    if (wayland)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace taldo::app
