#pragma once

// The FIT SDK for JavaScript, run with node over tools/fit/check.mjs: the
// independent reader of the activity files we write.

#include "support/HangGuard.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace taldo::core::testing {

// What the SDK found in the bytes (see check.mjs); fails the calling test
// with a clear message, and gives null, when node or the SDK is missing.
inline nlohmann::json sdkRead(const std::vector<std::uint8_t> &bytes)
{
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty()) {
        ADD_FAILURE() << "node is not on PATH: the FIT SDK check needs Node.js (run scripts/install-deps)";
        return {};
    }
    const QString tools = taldo::test::qSourcePath("tools/fit");
    if (!QDir(tools + "/node_modules/@garmin/fitsdk").exists()) {
        ADD_FAILURE() << "the FIT SDK is not installed in tools/fit/node_modules: run scripts/install-deps";
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("ride.fit");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    file.close();
    QProcess process;
    process.start(node, {tools + "/check.mjs", path});
    if (!process.waitForFinished(taldo::test::hangGuardMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "the FIT SDK check failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(process.readAllStandardOutput().toStdString());
}

} // namespace taldo::core::testing
