/*
 * Holds the compiled contract list, TaldoAPIContract::allModels(), against JSON fixtures and the
 * header names under src/api/models. Wire types are the models whose schema name is a key of
 * wireTypes in contract.json; they follow one set of rules and the remaining records another. A
 * new record therefore touches the list, the fixtures and the literal counts in these tests
 * together.
 */
#include "support/TestPaths.h"
#include "api/TaldoAPIContract.h"
#include "api/TaldoAPIModule.h"
#include "core/support/RecordCoding.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace taldo::api {
namespace {

namespace json = core::json;

// A missing file is passed to json::parse as empty text.
json::Json fixture(const char *name)
{
    std::ifstream in(taldo::test::fixturePath(std::string("api/") + name));
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// A header counts by its file name less the two characters of ".h", so that name must equal the
// record's typeName. Subdirectories are not searched.
std::set<std::string> declaredModelHeaders()
{
    std::set<std::string> names;
    const QDir dir(taldo::test::qSourcePath("src/api/models"));
    for (const QString &file : dir.entryList({"*.h"}, QDir::Files))
        names.insert(file.chopped(2).toStdString());
    return names;
}

// The reference points into the list behind allModels(), which must outlive the call. An unlisted
// name throws, which GoogleTest reports as a failure of the calling test.
const ContractModel &find(std::string_view typeName)
{
    for (const auto &m : TaldoAPIContract::allModels())
        if (m.typeName == typeName)
            return m;
    throw std::runtime_error("not listed: " + std::string(typeName));
}

TEST(Contract, ListsAll126ModelsOnceInOrder)
{
    const auto &models = TaldoAPIContract::allModels();
    EXPECT_EQ(models.size(), TaldoAPIContract::Models::size);
    std::vector<std::string> listed;
    for (const auto &m : models)
        listed.emplace_back(m.typeName);
    // A set drops duplicates, so equal sizes mean that no type is listed twice.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());

    const std::vector<std::string> expected = fixture("contract.json").at("allModels");
    ASSERT_EQ(expected.size(), 126u);
    EXPECT_EQ(listed, expected);
}

TEST(Contract, EveryListedRecordHasItsKeysInASchemaFixture)
{
    std::set<std::string> described;
    for (const char *name : {"ride-and-activity-schemas.json", "plan-and-test-schemas.json"}) {
        // Copied out of the temporary document, which is gone after this statement, before items()
        // walks it.
        const json::Json records = fixture(name).at("records");
        for (const auto &[record, rows] : records.items())
            EXPECT_TRUE(described.insert(record).second) << record << " is in two fixtures";
    }
    const auto wire = fixture("contract.json").at("wireTypes");
    std::set<std::string> records;
    for (const auto &m : TaldoAPIContract::allModels())
        if (!wire.contains(std::string(m.schemaName)))
            records.emplace(m.typeName);
    // 126 listed models less the 7 wire types.
    EXPECT_EQ(records.size(), 119u);
    EXPECT_EQ(described, records);
}

TEST(Contract, EveryDeclaredRecordIsListed)
{
    // Every header under src/api/models declares one API record.
    std::set<std::string> listed;
    for (const auto &m : TaldoAPIContract::allModels())
        listed.emplace(m.typeName);
    // Checked in one direction only: a listed type without a header in that directory passes.
    for (const auto &name : declaredModelHeaders())
        EXPECT_TRUE(listed.contains(name)) << name << " is declared but not in the contract list";
}

TEST(Contract, APIRecordsMirrorTheSchemaOfTheirOwnName)
{
    const auto wire = fixture("contract.json").at("wireTypes");
    for (const auto &m : TaldoAPIContract::allModels()) {
        SCOPED_TRACE(std::string(m.typeName));
        std::vector<std::string> described;
        for (const auto &f : m.fields)
            described.push_back(f.key);
        EXPECT_EQ(m.codingKeyNames, described) << "declared keys differ from the keys the type reads and writes";
        if (wire.contains(std::string(m.schemaName))) {
            // A wire type's schema has another name than the type, as ThresholdUsed goes by
            // TrainerThresholdOut. The checks after the continue are for the other records only.
            EXPECT_NE(m.schemaName, m.typeName);
            continue;
        }
        EXPECT_EQ(m.schemaName, m.typeName);
        EXPECT_TRUE(m.localExtensionKeys.empty());
        EXPECT_TRUE(std::is_sorted(m.codingKeyNames.begin(), m.codingKeyNames.end()));
    }
}

TEST(Contract, WireTypesDeclareTheirSchemasAndKeyLists)
{
    const auto wire = fixture("contract.json").at("wireTypes");
    ASSERT_EQ(wire.size(), 7u);
    for (const auto &[schema, entry] : wire.items()) {
        SCOPED_TRACE(schema);
        const ContractModel &m = find(entry.at("type").get<std::string>());
        EXPECT_EQ(m.schemaName, schema);
        EXPECT_EQ(m.codingKeyNames, entry.at("keys").get<std::vector<std::string>>());
        EXPECT_EQ(m.localExtensionKeys, entry.at("localExtensionKeys").get<std::vector<std::string>>());
    }
    // Both ends of the key order are also fixed here in code, apart from the fixture.
    EXPECT_EQ(find("TrainerProgram").codingKeyNames.front(), "kind");
    EXPECT_EQ(find("TrainerProgram").codingKeyNames.back(), "road_missing");
    EXPECT_EQ(schemaName<core::ThresholdUsed>(), "TrainerThresholdOut");
    EXPECT_EQ(schemaName<core::ProgramStep>(), "TrainerStepOut");
}

TEST(Contract, OnlyTheProgramStepAddsAKey)
{
    for (const auto &m : TaldoAPIContract::allModels()) {
        if (m.typeName == "ProgramStep") {
            EXPECT_EQ(m.localExtensionKeys, std::vector<std::string>{"ramp_to_w"});
            EXPECT_EQ(m.codingKeyNames.back(), "ramp_to_w");
        } else {
            EXPECT_TRUE(m.localExtensionKeys.empty()) << m.typeName;
        }
    }
    // The contract and the JSON coding must name the same added keys, or the document would
    // describe another record than the one written.
    EXPECT_EQ(localExtensionKeys<core::ProgramStep>(), json::addedKeys<core::ProgramStep>());
}

TEST(Contract, ModuleMarker)
{
    EXPECT_EQ(TaldoAPIModule::name, "TaldoAPI");
}

} // namespace
} // namespace taldo::api
