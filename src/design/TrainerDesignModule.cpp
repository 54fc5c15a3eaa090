#include "design/TrainerDesignModule.h"

#include "design/BuildValues.h"

#include <QDir>
#include <QFileInfo>

namespace taldo::design {

std::optional<QString> TrainerDesignModule::repoRoot()
{
    return repoRootFrom(QStringLiteral(TALDO_DESIGN_SOURCE_DIR));
}

std::optional<QString> TrainerDesignModule::repoRootFrom(const QString &start)
{
    // src/ has a CMakeLists.txt of its own, so only the Makefile marks the root.
    QDir dir(start);
    for (int tried = 0; tried < 6; ++tried) {
        if (QFileInfo(dir.filePath(QStringLiteral("Makefile"))).isFile())
            return dir.absolutePath();
        if (!dir.cdUp())
            break;
    }
    return std::nullopt;
}

} // namespace taldo::design
