/*
 * Runs a private session bus with gnome-keyring on it, and reads stored items back through
 * secret-tool. The shared instance does its whole setup in start(): temporary folder, bus,
 * environment, keyring, then the wait for the service name. A step that fails leaves its reason in
 * m_error, which ok() tests, and the later steps are not tried. The bus address goes into this
 * process's environment, from which the keyring and the secret-tool runs inherit it.
 */
#include "SecretService.h"

#include "HangGuard.h"
#include "LoopbackServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace taldo::test {
namespace {

// Without service directories the bus starts nothing by itself, so no second
// keyring daemon (without an unlocked collection) can be activated early.
constexpr char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Starts `argv` with its standard input and output on pipes; returns the pid.
pid_t spawn(const std::vector<std::string> &args, int *toChild, int *fromChild)
{
    int in[2];
    int out[2];
    // Close-on-exec keeps these descriptors out of the children; the copies that adddup2 puts at 0
    // and 1 stay open. A child that also held in[1] would never see the end of its own input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The program is looked up in PATH and gets the environment as it stands at this call. A
    // failure comes back in rc, not in errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return -1;
    }
    *toChild = in[1];
    *fromChild = out[0];
    return pid;
}

// Blocks until a newline, the end of the stream or an error. A child that exits without printing
// gives an empty line. It reads one byte at a time, so nothing past the newline is consumed.
std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

// Built on the first call and destroyed at exit. A failed start is not tried again: later calls
// return the same instance with the same error.
SecretService &SecretService::shared()
{
    static SecretService service;
    return service;
}

SecretService::SecretService()
{
    start();
}

void SecretService::start()
{
    // mkdtemp() writes the unique name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/taldo-secrets-XXXXXX";
    if (!::mkdtemp(pattern)) {
        m_error = "no temporary folder";
        return;
    }
    m_dir = pattern;
    for (const char *sub : {"/home", "/data", "/runtime"}) {
        const std::string path = m_dir + sub;
        ::mkdir(path.c_str(), 0700);
    }
    QFile config(QString::fromStdString(m_dir + "/bus.conf"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(busConfig).arg(QString::fromStdString(m_dir + "/runtime")).toUtf8()) < 0) {
        m_error = "cannot write the bus configuration";
        return;
    }
    // Writes are buffered: closing puts the file on disk before dbus-daemon reads it.
    config.close();

    int toBus = -1;
    int fromBus = -1;
    m_bus = spawn({"dbus-daemon", "--config-file=" + m_dir + "/bus.conf", "--nofork", "--print-address=1"}, &toBus,
                  &fromBus);
    if (m_bus < 0) {
        m_error = "dbus-daemon cannot be started (is it installed?)";
        return;
    }
    ::close(toBus);
    const std::string address = readLine(fromBus);
    ::close(fromBus);
    if (address.empty()) {
        m_error = "dbus-daemon printed no address";
        return;
    }

    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("HOME", (m_dir + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir + "/runtime").c_str(), 1);
    // The keychain library prefers other wallets on some desktops.
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("DESKTOP_SESSION");
    ::unsetenv("KDE_FULL_SESSION");

    int toKeyring = -1;
    int fromKeyring = -1;
    const pid_t keyring = spawn({"gnome-keyring-daemon", "--unlock", "--components=secrets"}, &toKeyring, &fromKeyring);
    if (keyring < 0) {
        m_error = "gnome-keyring-daemon cannot be started (is gnome-keyring installed?)";
        return;
    }
    const char password[] = "taldo-test";
    // Without the terminating zero: sizeof counts 11 bytes, so 10 are written. Closing the pipe
    // afterwards marks the end of the password.
    [[maybe_unused]] const auto written = ::write(toKeyring, password, sizeof password - 1);
    ::close(toKeyring);
    int status = 0;
    ::waitpid(keyring, &status, 0); // it forks its daemon and returns
    ::close(fromKeyring);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_error = "gnome-keyring-daemon --unlock failed";
        return;
    }

    // The daemon claims its name a moment after its starter returns.
    {
        // The inner scope ends this handle before disconnectFromBus() below drops the named
        // connection, which closes only once no handle refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "taldo-secret-service");
        if (!bus.isConnected()) {
            m_error = "cannot connect to the private bus: " + bus.lastError().message().toStdString();
        } else {
            pumpUntil([&] { return bus.interface()->isServiceRegistered("org.freedesktop.secrets").value(); });
            // Asked again because the wait can also end by its hang guard, with the name still
            // unclaimed.
            if (!bus.interface()->isServiceRegistered("org.freedesktop.secrets").value())
                m_error = "gnome-keyring did not claim org.freedesktop.secrets";
        }
    }
    QDBusConnection::disconnectFromBus("taldo-secret-service");
}

SecretService::~SecretService()
{
    // m_bus is -1 when no bus was started, and kill(-1, ...) would signal every process this user
    // may signal. Waiting for the bus to end comes before its folder is removed.
    if (m_bus > 0) {
        ::kill(m_bus, SIGTERM);
        ::waitpid(m_bus, nullptr, 0);
    }
    if (!m_dir.empty())
        QDir(QString::fromStdString(m_dir)).removeRecursively();
}

std::optional<QByteArray> SecretService::lookup(const std::string &service, const std::string &key) const
{
    QProcess tool;
    tool.start("secret-tool", {"lookup", "server", QString::fromStdString(service), "user", QString::fromStdString(key)});
    tool.waitForFinished(hangGuardMs);
    // A non-zero exit code or a crash gives nullopt, which keeps a missing item apart from one
    // whose value is empty.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

QByteArray SecretService::search(const std::string &service, const std::string &key) const
{
    QProcess tool;
    tool.start("secret-tool",
               {"search", "--all", "server", QString::fromStdString(service), "user", QString::fromStdString(key)});
    tool.waitForFinished(hangGuardMs);
    // Both streams are joined, standard output first, so a caller finds the attributes on
    // whichever one the tool prints them. The exit code is not looked at.
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

} // namespace taldo::test
