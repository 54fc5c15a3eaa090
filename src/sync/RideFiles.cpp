/*
 * Reads, writes and removes ride files and tests whether a path lies in a folder. Writing replaces
 * a file in one step and then uses read to compare what is on disk. Reading reports failure as an
 * empty optional, while failed writes and removals throw RideFileError.
 */
#include "sync/RideFiles.h"

#include "runtime/PrivateFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <system_error>

namespace taldo::sync::RideFiles {
namespace {

QString qtPath(const std::filesystem::path &file)
{
    return QString::fromStdString(file.string());
}

// Error texts built with this name the file without its folder.
std::string name(const std::filesystem::path &file)
{
    return file.filename().string();
}

} // namespace

// An empty file gives an empty vector, not nullopt; an error part-way discards the bytes already
// read.
std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path &file)
{
    QFile in(qtPath(file));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void writeVerified(const std::filesystem::path &file, const std::vector<std::uint8_t> &bytes)
{
    try {
        runtime::PrivateFiles::createFolders(file.parent_path());
    } catch (const std::filesystem::filesystem_error &e) {
        throw RideFileError("cannot create the folder of " + name(file) + ": " + e.code().message());
    }
    QSaveFile out(qtPath(file));
    // The temporary file, renamed over the old one at commit, is made the user's only.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw RideFileError("cannot write " + name(file) + ": " + out.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    // Commit is tried only after a full write; without it the old file stays as it was.
    if (out.write(reinterpret_cast<const char *>(bytes.data()), size) != size || !out.commit())
        throw RideFileError("cannot write " + name(file) + ": " + out.errorString().toStdString());
    const auto back = read(file);
    // The old file has already been replaced at this point.
    if (!back || *back != bytes)
        throw RideFileError("cannot write " + name(file) + ": the file read back differs");
}

bool removeIfPresent(const std::filesystem::path &file)
{
    std::error_code error;
    // Does not follow links, so a dangling link counts as present and is itself removed.
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::exists(status))
        return false;
    if (!std::filesystem::remove(file, error) || error)
        throw RideFileError(error ? error.message() : "not removed");
    return true;
}

// Compares path components, not characters: for the folder /rides, /rides/a/../b is inside,
// /rides2/b becomes ../rides2/b and is outside, and /rides itself is not inside. The file need not
// exist.
bool isInside(const std::filesystem::path &file, const std::filesystem::path &folder)
{
    const auto normal = std::filesystem::absolute(file).lexically_normal();
    const auto root = std::filesystem::absolute(folder).lexically_normal();
    const auto relative = normal.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

} // namespace taldo::sync::RideFiles
