/*
 * Checks the folder layout that Paths builds, how an id becomes a folder name, and how free space
 * is found for a path that may not exist yet. The capacity test passes its own probe functions to
 * fix the answer, then makes one call without a probe.
 */
#include "store/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace taldo::store {
namespace {

// Written in lower case on purpose: the ride file names below must come out in upper case.
const auto kRide = *core::Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");

TEST(Paths, PartitionLayout)
{
    const auto app = Paths::appSupport();
    EXPECT_EQ(app.filename(), "app.taldo.trainer");
    EXPECT_EQ(Paths::appSupport(std::string()), app / "guest");
    EXPECT_EQ(Paths::appSupport(std::string("guest")), app / "guest");
    EXPECT_EQ(Paths::database("ath-1"), app / "ath-1" / "taldo-trainer.sqlite");
    EXPECT_EQ(Paths::ridesDirectory("ath-1"), app / "ath-1" / "rides");
    EXPECT_EQ(Paths::journal(kRide, std::string("ath-1")), app / "ath-1" / "rides" / "0F8FAD5B-D9CB-469F-A165-70867728950E.journal");
    EXPECT_EQ(Paths::fit(kRide, std::string("ath-1")), app / "ath-1" / "rides" / "0F8FAD5B-D9CB-469F-A165-70867728950E.fit");
    // The type of the second argument picks the meaning: a string is an id below the app folder, a
    // Path is the rides folder itself.
    EXPECT_EQ(Paths::journal(kRide, Paths::Path("/x/rides")), Paths::Path("/x/rides/0F8FAD5B-D9CB-469F-A165-70867728950E.journal"));
    EXPECT_EQ(Paths::fit(kRide, Paths::Path("/x/rides")), Paths::Path("/x/rides/0F8FAD5B-D9CB-469F-A165-70867728950E.fit"));
}

TEST(Paths, SafeFolderNames)
{
    struct Case {
        const char *name;
        std::string id;
        std::string folder;
    };
    // One underscore replaces one visible character, not one byte: the four bytes of the emoji
    // give a single "_", and so do e and its combining accent together.
    const Case cases[] = {
        {"empty is guest", "", "guest"},
        {"dots and slashes", "a.b/c", "a_b_c"},
        {"lowercase uuid unchanged", "0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"precomposed accent is one character", "Jos\xC3\xA9", "Jos_"},
        {"combining accent is one character", "Jose\xCC\x81", "Jos_"},
        {"emoji is one character", "a\xF0\x9F\x9A\xB4z", "a_z"},
        {"dot dot cannot climb", "..", "__"},
        {"case kept", "AbC_9-", "AbC_9-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Paths::safeFolder(c.id), c.folder) << c.name;
}

TEST(Paths, CapacityMeasuresNearestExistingAncestor)
{
    testing::TempDir dir;
    Paths::Path measured;
    // Only dir exists, so the probe must be asked about it. The result rounds down: 1,999,999
    // bytes are 1 MB.
    const auto result = Paths::availableCapacityMB(dir / "not/yet/there/file.sqlite", [&](const Paths::Path &p) {
        measured = p;
        return std::optional<std::uintmax_t>(1'999'999);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(measured, dir.path());
    // A probe without an answer gives no value, which must not be confused with 0 MB free.
    EXPECT_EQ(Paths::availableCapacityMB(dir.path(), [](const Paths::Path &) { return std::optional<std::uintmax_t>(); }),
              std::nullopt);
    const auto real = Paths::availableCapacityMB(dir / "x/y");
    ASSERT_TRUE(real.has_value());
    EXPECT_GE(*real, 0);
}

} // namespace
} // namespace taldo::store
