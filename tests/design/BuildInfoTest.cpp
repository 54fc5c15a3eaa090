/*
 * Tests what the program reports about its own build and how it finds its files. BuildInfo turns
 * recorded strings into version, build and commit with fallbacks, and hashes the first readable
 * contract file from an ordered list. TrainerDesignModule climbs from a directory until it meets
 * the root of the repository. Temporary directories stand in for real trees, while other tests
 * look at the actual checkout and need its files and the sha256sum command.
 */
#include "support/HangGuard.h"
#include "support/TestPaths.h"
#include "design/BuildInfo.h"
#include "design/TrainerDesignModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::design {
namespace {

// Creates missing parent directories first. A failed ASSERT only leaves this helper, so the
// calling test goes on. The file is closed, and its bytes flushed, when it goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(BuildInfo, RecordedValuesAndTheirFallbacks)
{
    using V = BuildInfo::Values;
    // The expected values are version, build and commit. An empty commit is taken from the text
    // after the first '+' in the version, so "1.4.0+a+b" gives "a+b"; with nothing there it is
    // "unknown". A recorded commit wins over that suffix.
    const struct {
        const char *version, *build, *commit;
        V expected;
    } rows[] = {
        {"1.4.0+9f3c2ab", "", "", {"1.4.0+9f3c2ab", "0", "9f3c2ab"}},
        {"1.4.0+", "", "", {"1.4.0+", "0", "unknown"}},
        {"1.4.0", "12", "", {"1.4.0", "12", "unknown"}},
        {"1.4.0+9f3c2ab", "", "abc1234", {"1.4.0+9f3c2ab", "0", "abc1234"}},
        {"1.4.0+a+b", "", "", {"1.4.0+a+b", "0", "a+b"}},
        {"", "", "", {"dev", "0", "unknown"}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(BuildInfo::fromRecorded(row.version, row.build, row.commit), row.expected) << row.version;
}

TEST(BuildInfo, ThisBuildsValues)
{
    EXPECT_EQ(BuildInfo::version(), "0.1.0");
    EXPECT_FALSE(BuildInfo::build().empty());
    // Built from a checkout, so the commit is git's short hash of it.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{7,}$").match(QString::fromStdString(BuildInfo::commit())).hasMatch())
        << BuildInfo::commit();
    // Comparing addresses shows that each call returns the same stored string and not a new one.
    EXPECT_EQ(&BuildInfo::commit(), &BuildInfo::commit());
}

TEST(BuildInfo, ContractHashIsTheSha256OfTheCommittedContract)
{
    // An outside tool computes the expected hash, so the result does not rest on the same code it
    // checks.
    QProcess sha;
    sha.start("sha256sum", {taldo::test::qSourcePath("upstream/schema/openapi.json")});
    ASSERT_TRUE(sha.waitForFinished(taldo::test::hangGuardMs)) << "sha256sum did not run";
    // sha256sum prints the hash followed by the file name; the first 64 characters are the hex
    // digest.
    const std::string expected = sha.readAllStandardOutput().left(64).toStdString();
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(BuildInfo::contractHash(), expected);
    // The embedded copy comes first and is the same file.
    EXPECT_EQ(BuildInfo::contractCandidates().front(), ":/openapi.json");
    EXPECT_EQ(BuildInfo::contractHashOf({":/openapi.json"}), expected);
}

TEST(BuildInfo, ContractCandidatesInOrderSkippingUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("resources/openapi.json");
    const QString second = dir.filePath("upstream/schema/openapi.json");
    const QString empty = dir.filePath("empty.json");
    write(first, "{\"a\":1}");
    write(second, "{\"b\":2}");
    write(empty, "");
    const std::string hashA = QCryptographicHash::hash("{\"a\":1}", QCryptographicHash::Sha256).toHex().toStdString();
    const std::string hashB = QCryptographicHash::hash("{\"b\":2}", QCryptographicHash::Sha256).toHex().toStdString();

    EXPECT_EQ(BuildInfo::contractHashOf({first, second}), hashA);
    EXPECT_EQ(BuildInfo::contractHashOf({dir.filePath("missing.json"), second}), hashB);
    EXPECT_EQ(BuildInfo::contractHashOf({dir.path(), second}), hashB) << "a directory is not a contract";
    // An empty file can still be read, so it is chosen ahead of the next candidate and gives the
    // SHA-256 of zero bytes.
    EXPECT_EQ(BuildInfo::contractHashOf({empty, first}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // With no readable candidate the result is empty text, not an error.
    EXPECT_EQ(BuildInfo::contractHashOf({dir.filePath("missing.json")}), "");
    EXPECT_EQ(BuildInfo::contractHashOf({}), "");
}

TEST(TrainerDesignModule, RootIsFoundWithinSixDirectories)
{
    EXPECT_EQ(TrainerDesignModule::name, "TrainerDesign");
    ASSERT_TRUE(TrainerDesignModule::repoRoot());
    // Canonical paths are compared so that symbolic links or ".." in either path do not matter.
    EXPECT_EQ(QDir(*TrainerDesignModule::repoRoot()).canonicalPath(), QDir(QString::fromUtf8(taldo::test::sourceDir())).canonicalPath());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath("Makefile"), "all:\n");
    write(dir.filePath("src/CMakeLists.txt"), "");
    const QString fiveDown = dir.filePath("a/b/c/d/e");
    const QString sixDown = dir.filePath("a/b/c/d/e/f");
    ASSERT_TRUE(QDir().mkpath(sixDown));

    EXPECT_EQ(TrainerDesignModule::repoRootFrom(dir.path()), QDir(dir.path()).absolutePath());
    // The starting directory counts as the first of the six: from e the search visits e, d, c, b,
    // a and then the root. From f the root would be the seventh, so nothing is found.
    EXPECT_EQ(TrainerDesignModule::repoRootFrom(fiveDown), QDir(dir.path()).absolutePath());
    EXPECT_EQ(TrainerDesignModule::repoRootFrom(sixDown), std::nullopt);
    EXPECT_EQ(TrainerDesignModule::repoRootFrom(dir.filePath("src")), QDir(dir.path()).absolutePath());
    // A directory named Makefile does not mark a root.
    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkpath(other.filePath("Makefile")));
    EXPECT_EQ(TrainerDesignModule::repoRootFrom(other.path()), std::nullopt);
}

} // namespace
} // namespace taldo::design
