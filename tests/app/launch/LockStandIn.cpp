/*
 * Makes and locks a new file, writes its five lines, then carries out the steps read from standard
 * input; "held" goes out only once lock and lines are in place.
 */
#include "LockStandIn.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace taldo::app::test {

int runLockStandIn(const char *lockFile)
{
    // O_EXCL makes an existing file an error, so another copy's lock file is never overwritten.
    const int fd = ::open(lockFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::perror(lockFile);
        return 1;
    }
    // Qt's lines: process, program, host, machine and boot.
    const QByteArray program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().toUtf8();
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole name.
    const QByteArray lines = QByteArray::number(::getpid()) + '\n' + program.mid(program.lastIndexOf('/') + 1) + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                             QSysInfo::bootUniqueId() + '\n';
    if (::write(fd, lines.constData(), static_cast<size_t>(lines.size())) != lines.size()) {
        std::perror(lockFile);
        return 1;
    }
    std::cout << "held" << std::endl;
    std::string step;
    while (std::getline(std::cin, step)) {
        // Closing the one descriptor is what drops the flock; the file keeps its path.
        if (step == "let go")
            ::close(fd);
        else if (step == "remove")
            ::unlink(lockFile);
        else
            continue;
        // Flushed at once, as the reader at the other end of a pipe waits for it.
        std::cout << step << std::endl;
    }
    return 0;
}

} // namespace taldo::app::test
