/*
 * Checks a store that keeps one fixed gear per trainer id as a JSON object under a single settings
 * key. Tests write through the store or plant raw values, then reopen the same INI file and
 * compare both what the store reads and the JSON left behind. Unusable data must read as missing
 * gears and must not block later writes.
 */
#include "session/FixedGearStore.h"

#include "core/support/Record.h"
#include "core/support/RecordCoding.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace taldo::session {
namespace {

using core::blecodec::FixedGear;

class FixedGearStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Settings over the same INI file, as a new launch would open them.
    std::unique_ptr<QSettings> open() const
    {
        // The file sits in the fixture's temporary directory, so the user's own settings are
        // untouched and tests do not see each other's values.
        return std::make_unique<QSettings>(m_dir.filePath("defaults.ini"), QSettings::IniFormat);
    }

    static FixedGear gear(std::int64_t chainring, std::int64_t cog) { return *FixedGear::make(chainring, cog); }

    // Reads the raw value past the store, so tests see what was written, not what the store
    // reports.
    static core::json::Json stored(QSettings &settings)
    {
        const auto bytes = settings.value("trainer.fixedGear").toByteArray();
        return core::json::parse(bytes.toStdString());
    }

    QTemporaryDir m_dir;
};

TEST_F(FixedGearStoreTest, EmptyWithoutStoredValue)
{
    auto settings = open();
    FixedGearStore store(*settings);
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(store.gear("AA:BB"), std::nullopt);
}

TEST_F(FixedGearStoreTest, SurvivesARestart)
{
    {
        // The inner scope destroys the store and settings before the file is opened again. The
        // sync comes before the status check so that a failed write shows up there.
        auto settings = open();
        FixedGearStore store(*settings);
        store.set(gear(50, 14), "trainer-a");
        store.set(gear(39, 18), "trainer-b");
        store.set(gear(52, 14), "trainer-a");
        EXPECT_EQ(store.gear("trainer-a"), gear(52, 14));
        settings->sync();
        ASSERT_EQ(settings->status(), QSettings::NoError);
    }
    auto settings = open();
    FixedGearStore store(*settings);
    EXPECT_EQ(store.all(), (std::map<std::string, FixedGear>{{"trainer-a", gear(52, 14)}, {"trainer-b", gear(39, 18)}}));
    EXPECT_EQ(stored(*settings), core::json::parse(R"({"trainer-a":{"chainring":52,"cog":14},"trainer-b":{"chainring":39,"cog":18}})"));

    // Setting no gear removes the entry, and doing so for an unknown id is harmless. Once the last
    // one goes, an empty object remains under the key.
    store.set(std::nullopt, "trainer-a");
    store.set(std::nullopt, "trainer-b");
    store.set(std::nullopt, "never-set");
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(stored(*settings), core::json::Json::object());
}

TEST_F(FixedGearStoreTest, UnreadableDataReadsAsNoGears)
{
    // Valid JSON is not enough: the top level must be an object, and the same object stored as a
    // string instead of a byte array reads as no gears. The first write then replaces the whole
    // value.
    const QVariant cases[] = {
        QByteArray("not json"),
        QByteArray(R"([{"chainring":50,"cog":14}])"),
        QByteArray(R"("text")"),
        QByteArray(""),
        QByteArray("\xff\xfe"),
        QVariant(QString(R"({"t":{"chainring":50,"cog":14}})")),
        QVariant(42),
    };
    for (const auto &value : cases) {
        auto settings = open();
        settings->setValue("trainer.fixedGear", value);
        FixedGearStore store(*settings);
        EXPECT_TRUE(store.all().empty()) << value.toString().toStdString();
        store.set(gear(36, 18), "new");
        EXPECT_EQ(stored(*settings), core::json::parse(R"({"new":{"chainring":36,"cog":18}})"))
            << value.toString().toStdString();
        // Clears the key so that the next case does not start from this one's result.
        settings->remove("trainer.fixedGear");
    }
}

TEST_F(FixedGearStoreTest, UnusableMembersAreDroppedOnTheNextWrite)
{
    {
        auto settings = open();
        // Members are judged one by one, so a bad one does not spoil its neighbours. "whole"
        // passes because 34.0 is a whole number and its extra field is ignored; 50.5, numbers as
        // text, 1e30 and gears that FixedGear refuses are skipped.
        settings->setValue("trainer.fixedGear", QByteArray(R"({
            "good": {"chainring": 50, "cog": 14},
            "whole": {"chainring": 34.0, "cog": 18, "extra": true},
            "big": {"chainring": 1e30, "cog": 14},
            "ring61": {"chainring": 61, "cog": 14},
            "cog15": {"chainring": 50, "cog": 15},
            "text": {"chainring": "50", "cog": 14},
            "half": {"chainring": 50.5, "cog": 14},
            "missing": {"chainring": 50},
            "array": [50, 14],
            "null": null
        })"));
    }
    auto settings = open();
    FixedGearStore store(*settings);
    const std::map<std::string, FixedGear> readable{{"good", gear(50, 14)}, {"whole", gear(34, 18)}};
    EXPECT_EQ(store.all(), readable);
    EXPECT_EQ(store.gear("ring61"), std::nullopt);

    // Clearing an id that was not stored still rewrites the value, which drops the unusable
    // members and the extra field.
    store.set(std::nullopt, "unrelated");
    EXPECT_EQ(stored(*settings),
              core::json::parse(R"({"good":{"chainring":50,"cog":14},"whole":{"chainring":34,"cog":18}})"));
}

} // namespace
} // namespace taldo::session
