/*
 * Creates folders with owner-only rights and brings existing entries to the same rights.
 * createFolder() and createFolders() report failure by exception; restrict() and tighten() report
 * it by their result. The latter two read an entry's status without following links and leave the
 * choice of mode to restrictEntry().
 */
#include "runtime/PrivateFiles.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace taldo::runtime::PrivateFiles {

namespace fs = std::filesystem;

namespace {

// What an entry of this kind must be, or nothing for other kinds.
std::optional<fs::perms> wanted(const fs::file_status &status)
{
    // Links, sockets and other kinds get no mode, which restrictEntry() counts as success.
    if (fs::is_directory(status))
        return folderPerms;
    if (fs::is_regular_file(status))
        return filePerms;
    return std::nullopt;
}

// True when the entry is (now) as it must be.
bool restrictEntry(const fs::path &path, const fs::file_status &status)
{
    const auto perms = wanted(status);
    // Compared for equality, so a file with fewer rights, such as 0400, is also set to 0600.
    if (!perms || status.permissions() == *perms)
        return true;
    std::error_code error;
    fs::permissions(path, *perms, fs::perm_options::replace, error);
    return !error;
}

} // namespace

bool createFolder(const fs::path &folder)
{
    // The mode is given at creation, so the folder is at no moment open to others; the umask can
    // only take rights away.
    if (::mkdir(folder.c_str(), folderMode) == 0)
        return true;
    // Saved before later calls can overwrite errno.
    const int error = errno;
    if (error == EEXIST) {
        std::error_code ignored;
        if (fs::is_directory(folder, ignored))
            return false;
        throw fs::filesystem_error("not a folder", folder, std::make_error_code(std::errc::not_a_directory));
    }
    throw fs::filesystem_error("cannot create folder", folder,
                               std::error_code(error, std::generic_category()));
}

std::vector<fs::path> createFolders(const fs::path &folder)
{
    // "a/b/" has an empty last part, so its parent path "a/b" is taken instead.
    const fs::path target = folder.has_filename() ? folder : folder.parent_path();
    std::vector<fs::path> missing;
    std::error_code ignored;
    // With only /a present, /a/b/c collects c and then b; the reverse loop below creates b first.
    // A root is its own parent, hence the break.
    for (fs::path p = target; !p.empty() && !fs::exists(p, ignored); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    std::vector<fs::path> made;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (createFolder(*it))
            made.push_back(*it);
    // A target that already exists never reaches createFolder(), so a plain file in its place is
    // caught here.
    if (!target.empty() && !fs::is_directory(target, ignored))
        throw fs::filesystem_error("not a folder", target, std::make_error_code(std::errc::not_a_directory));
    return made;
}

bool restrict(const fs::path &file)
{
    std::error_code error;
    const auto status = fs::symlink_status(file, error);
    // A missing file also sets `error`; its type tells it apart from a real failure.
    if (error)
        return status.type() == fs::file_type::not_found;
    return restrictEntry(file, status);
}

std::size_t tighten(const fs::path &root)
{
    std::error_code error;
    const auto status = fs::symlink_status(root, error);
    if (error || !fs::is_directory(status))
        return 0;
    std::size_t failures = restrictEntry(root, status) ? 0 : 1;
    fs::recursive_directory_iterator it(root, error);
    if (error)
        return failures + 1;
    // A folder is changed before the walk goes into it, so that one left
    // without the owner's rights can still be read.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return failures + 1;
        const auto entry = it->symlink_status(error);
        if (error || !restrictEntry(it->path(), entry))
            ++failures;
    }
    // A failed increment can leave the iterator at its end, which skips the check inside the loop.
    if (error)
        ++failures;
    return failures;
}

} // namespace taldo::runtime::PrivateFiles
