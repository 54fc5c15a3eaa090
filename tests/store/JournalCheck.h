#pragma once

#include "support/HangGuard.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

namespace taldo::store::testing {

// Runs the independent zlib check over a journal file; gives its output
// ("<lines> <bad>") and whether every line passed.
inline std::pair<std::string, bool> zlibCheck(const std::filesystem::path &file)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {taldo::test::qSourcePath("tests/store/check_journal_crc.py"),
             QString::fromStdString(file.string())});
    p.waitForFinished(taldo::test::hangGuardMs);
    return {p.readAllStandardOutput().trimmed().toStdString(), p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0};
}

} // namespace taldo::store::testing
