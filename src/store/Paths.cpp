/*
 * Builds paths in layers: application folder, partition folder from the athlete id, rides folder,
 * then a file named after the ride. The overloads that take an athlete id delegate to those that
 * take a folder, so file names are formed in one place. Measuring free space is separate: it
 * climbs from a path to the nearest existing folder and asks there.
 */
#include "store/Paths.h"

#include <QStandardPaths>
#include <QString>
#include <QTextBoundaryFinder>

namespace taldo::store::Paths {
namespace {

// Accepts a single UTF-16 unit from the ASCII set. "é" fails either way: as one unit it is outside
// the ranges, as letter plus accent it has two.
bool isSafe(QStringView grapheme)
{
    if (grapheme.size() != 1)
        return false;
    const char16_t c = grapheme.front().unicode();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

Path applicationFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return Path(base.toStdString()) / std::string(folderName);
}

std::string rideFileName(const core::Uuid &rideId, std::string_view extension)
{
    return rideId.toString() + std::string(extension);
}

} // namespace

std::string safeFolder(std::string_view athleteId)
{
    if (athleteId.empty())
        return std::string(guest);
    const QString id = QString::fromUtf8(athleteId.data(), static_cast<qsizetype>(athleteId.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, id);
    std::string out;
    qsizetype start = 0;
    // Each user-perceived character yields one output byte, and -1 marks the end. For "i1/é" the
    // result is "i1__", however the "é" is composed.
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView grapheme = QStringView(id).mid(start, end - start);
        out += isSafe(grapheme) ? static_cast<char>(grapheme.front().unicode()) : '_';
        start = end;
    }
    return out;
}

Path appSupport(const std::optional<std::string> &athleteId)
{
    if (!athleteId)
        return applicationFolder();
    return applicationFolder() / safeFolder(*athleteId);
}

Path database(const std::string &athleteId)
{
    return appSupport(athleteId) / "taldo-trainer.sqlite";
}

Path ridesDirectory(const std::string &athleteId)
{
    return appSupport(athleteId) / "rides";
}

Path journal(const core::Uuid &rideId, const std::string &athleteId)
{
    // ridesDirectory returns a Path, which selects the folder overload below, so this is not a
    // recursion.
    return journal(rideId, ridesDirectory(athleteId));
}

Path journal(const core::Uuid &rideId, const Path &rides)
{
    return rides / rideFileName(rideId, ".journal");
}

Path fit(const core::Uuid &rideId, const std::string &athleteId)
{
    return fit(rideId, ridesDirectory(athleteId));
}

Path fit(const core::Uuid &rideId, const Path &rides)
{
    return rides / rideFileName(rideId, ".fit");
}

std::optional<std::int64_t> availableCapacityMB(const Path &path,
                                                const std::function<std::optional<std::uintmax_t>(const Path &)> &freeBytes)
{
    // Resolves ".." by text alone, so that each step of the climb really moves one folder up.
    Path current = path.lexically_normal();
    for (;;) {
        std::error_code error;
        // With an error code the check returns false instead of throwing; a folder that cannot be
        // examined counts as missing and the climb goes on.
        if (std::filesystem::exists(current, error)) {
            const auto bytes = freeBytes(current);
            if (!bytes)
                return std::nullopt;
            // Rounds down: 1,999,999 bytes give 1.
            return static_cast<std::int64_t>(*bytes / 1'000'000u);
        }
        // A trailing slash leaves an empty file name, and the first parent of "/a/b/" is just
        // "/a/b". Taking the parent twice reaches "/a" directly.
        Path parent = current.has_relative_path() && current.filename().empty() ? current.parent_path().parent_path()
                                                                                 : current.parent_path();
        // Ends the climb: a relative path runs out into an empty parent, and a root is its own
        // parent. Without this the loop would not stop.
        if (parent.empty() || parent == current)
            return std::nullopt;
        current = std::move(parent);
    }
}

std::optional<std::int64_t> availableCapacityMB(const Path &path)
{
    return availableCapacityMB(path, [](const Path &p) -> std::optional<std::uintmax_t> {
        std::error_code error;
        const auto info = std::filesystem::space(p, error);
        // The standard library reports an undetermined size as the largest value, which must not
        // pass for real free space.
        if (error || info.available == static_cast<std::uintmax_t>(-1))
            return std::nullopt;
        return info.available;
    });
}

} // namespace taldo::store::Paths
