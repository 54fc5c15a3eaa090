/*
 * Answers what was built and against which contract. The version, build and commit come from the
 * build's macros through fromRecorded, and the hash from the first contract file that can be read.
 * Both results live in function-local statics, so the returned references stay valid and a
 * contract file changed after the first call goes unnoticed.
 */
#include "design/BuildInfo.h"

#include "design/BuildCommit.h"
#include "design/BuildValues.h"
#include "design/TrainerDesignModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace taldo::design {

namespace {

const BuildInfo::Values &recorded()
{
    static const BuildInfo::Values values =
        BuildInfo::fromRecorded(TALDO_VERSION, TALDO_BUILD_NUMBER, TALDO_COMMIT);
    return values;
}

} // namespace

const std::string &BuildInfo::version() { return recorded().version; }
const std::string &BuildInfo::build() { return recorded().build; }
const std::string &BuildInfo::commit() { return recorded().commit; }

const std::string &BuildInfo::contractHash()
{
    static const std::string hash = contractHashOf(contractCandidates());
    return hash;
}

BuildInfo::Values BuildInfo::fromRecorded(std::string_view version, std::string_view build,
                                          std::string_view commit)
{
    Values values{version.empty() ? "dev" : std::string(version), build.empty() ? "0" : std::string(build),
                  std::string(commit)};
    // A version "1.4+ab12" gives the commit "ab12". "1.4+" leaves it empty, so the next check
    // turns it into "unknown".
    if (values.commit.empty()) {
        const auto plus = values.version.find('+');
        if (plus != std::string::npos)
            values.commit = values.version.substr(plus + 1);
    }
    if (values.commit.empty())
        values.commit = "unknown";
    return values;
}

std::vector<QString> BuildInfo::contractCandidates()
{
    // Order matters, since contractHashOf stops at the first readable file: the embedded contract
    // wins over the source tree's.
    std::vector<QString> candidates{QStringLiteral(":/openapi.json")};
    if (const auto root = TrainerDesignModule::repoRoot())
        candidates.push_back(QDir(*root).filePath(QStringLiteral("upstream/schema/openapi.json")));
    return candidates;
}

std::string BuildInfo::contractHashOf(const std::vector<QString> &candidates)
{
    for (const QString &path : candidates) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashes from the open file up to its end. A read that fails partway moves on to the next
        // candidate instead of giving the hash of a fragment.
        if (!hash.addData(&file))
            continue;
        return hash.result().toHex().toStdString();
    }
    return {};
}

} // namespace taldo::design
