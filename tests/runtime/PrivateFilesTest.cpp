/*
 * Checks on a real temporary directory that folders and files end up with modes 0700 and 0600.
 * createFolders() makes missing folders private and reports which ones it made, while tighten()
 * repairs a tree that already exists. Both are also tested for what they must leave alone: folders
 * that were already there, and whatever links point to.
 */
#include "runtime/PrivateFiles.h"

#include "support/FileModes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace taldo::runtime {
namespace {

namespace fs = std::filesystem;
using test::modeOf;

TEST(PrivateFiles, CreatesEveryMissingFolderForTheUserOnly)
{
    const test::Umask usual;
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directory(root / "there");
    // Set explicitly, so that the later check for 0755 does not depend on the umask.
    fs::permissions(root / "there", fs::perms(0755));

    const auto made = PrivateFiles::createFolders(root / "there/a/b/");
    // The outer folder comes first, and the trailing slash in the request adds no extra entry.
    EXPECT_EQ(made, (std::vector<fs::path>{root / "there/a", root / "there/a/b"}));
    EXPECT_EQ(modeOf(root / "there"), 0755u) << "a folder that was there is left alone";
    EXPECT_EQ(modeOf(root / "there/a"), 0700u);
    EXPECT_EQ(modeOf(root / "there/a/b"), 0700u);
    EXPECT_TRUE(PrivateFiles::createFolders(root / "there/a/b").empty());

    std::ofstream(root / "file") << "x";
    // A regular file in the way is an error, both as a parent and as the folder itself.
    EXPECT_THROW(PrivateFiles::createFolders(root / "file/sub"), fs::filesystem_error);
    EXPECT_THROW(PrivateFiles::createFolder(root / "file"), fs::filesystem_error);
}

// What an earlier version left open, a folder without the owner's own
// rights included; links are neither changed nor followed.
TEST(PrivateFiles, TightenMakesATreeTheUsersOnly)
{
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "app";
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    fs::create_directories(root / "guest/rides");
    fs::create_directories(outside);
    std::ofstream(root / "guest/taldo-trainer.sqlite") << "db";
    std::ofstream(root / "guest/rides/A.journal") << "j";
    std::ofstream(outside / "mine.txt") << "x";
    fs::create_symlink(outside / "mine.txt", root / "guest/rides/link.fit");
    fs::create_directory_symlink(outside, root / "guest/elsewhere");
    fs::permissions(outside / "mine.txt", fs::perms(0644));
    fs::permissions(outside, fs::perms(0755));
    fs::permissions(root / "guest/taldo-trainer.sqlite", fs::perms(0666));
    fs::permissions(root / "guest/rides/A.journal", fs::perms(0644));
    // With mode 0 even the owner cannot list this folder, so tighten() has to restore its rights
    // before going in. It is set after the contents were created and before the parents, while the
    // path can still be reached.
    fs::permissions(root / "guest/rides", fs::perms(0));
    fs::permissions(root / "guest", fs::perms(0755));
    fs::permissions(root, fs::perms(0777));

    EXPECT_EQ(PrivateFiles::tighten(root), 0u);
    for (const fs::path &folder : {root, root / "guest", root / "guest/rides"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    for (const fs::path &file : {root / "guest/taldo-trainer.sqlite", root / "guest/rides/A.journal"})
        EXPECT_EQ(modeOf(file), 0600u) << file;
    // Both the linked file and the linked folder keep their modes, so neither link was followed.
    EXPECT_EQ(modeOf(outside / "mine.txt"), 0644u);
    EXPECT_EQ(modeOf(outside), 0755u);

    // A path that does not exist is not a failure: tighten() returns 0 and restrict() returns
    // true.
    EXPECT_EQ(PrivateFiles::tighten(root / "missing"), 0u);
    EXPECT_TRUE(PrivateFiles::restrict(root / "missing"));
}

} // namespace
} // namespace taldo::runtime
