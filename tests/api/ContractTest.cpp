#include "api/TaldoAPIContract.h"
#include "api/TaldoAPIModule.h"

#include <QDir>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace taldo::api {
namespace {

namespace json = core::json;

json::Json contractFixture()
{
    std::ifstream in(std::string(TALDO_FIXTURES) + "/api/contract.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

std::set<std::string> declaredModelHeaders()
{
    std::set<std::string> names;
    const QDir dir(QString(TALDO_SOURCE_DIR) + "/src/api/models");
    for (const QString &file : dir.entryList({"*.h"}, QDir::Files))
        names.insert(file.chopped(2).toStdString());
    return names;
}

const ContractModel &find(std::string_view typeName)
{
    for (const auto &m : TaldoAPIContract::allModels())
        if (m.typeName == typeName)
            return m;
    throw std::runtime_error("not listed: " + std::string(typeName));
}

TEST(Contract, TheListHoldsThe126TypesInTheContractOrder)
{
    const auto &models = TaldoAPIContract::allModels();
    EXPECT_EQ(models.size(), TaldoAPIContract::Models::size);
    std::vector<std::string> listed;
    for (const auto &m : models)
        listed.emplace_back(m.typeName);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());

    std::vector<std::string> expected = contractFixture().at("allModels");
    ASSERT_EQ(expected.size(), 126u);
    EXPECT_EQ(listed, expected)
        << "a type is missing or unexpected, or the order of the contract list is broken";
}

TEST(Contract, EveryDeclaredRecordIsListed)
{
    // A record header under src/api/models is an API record: it must be in
    // the list, and a type missing from the list must not exist yet.
    std::set<std::string> listed;
    for (const auto &m : TaldoAPIContract::allModels())
        listed.emplace(m.typeName);
    for (const auto &name : declaredModelHeaders())
        EXPECT_TRUE(listed.contains(name)) << name << " is declared but not in the contract list";
}

TEST(Contract, APIRecordsMirrorTheSchemaOfTheirOwnName)
{
    const auto wire = contractFixture().at("wireTypes");
    for (const auto &m : TaldoAPIContract::allModels()) {
        SCOPED_TRACE(std::string(m.typeName));
        std::vector<std::string> described;
        for (const auto &f : m.fields)
            described.push_back(f.key);
        EXPECT_EQ(m.codingKeyNames, described)
            << "declared keys differ from the keys the type reads and writes";
        if (wire.contains(std::string(m.schemaName))) {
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
    const auto wire = contractFixture().at("wireTypes");
    ASSERT_EQ(wire.size(), 7u);
    for (const auto &[schema, entry] : wire.items()) {
        SCOPED_TRACE(schema);
        const ContractModel &m = find(entry.at("type").get<std::string>());
        EXPECT_EQ(m.schemaName, schema);
        EXPECT_EQ(m.codingKeyNames, entry.at("keys").get<std::vector<std::string>>());
        EXPECT_EQ(m.localExtensionKeys, entry.at("localExtensionKeys").get<std::vector<std::string>>());
    }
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
    EXPECT_EQ(localExtensionKeys<core::ProgramStep>(), json::addedKeys<core::ProgramStep>());
}

TEST(Contract, ModuleMarker)
{
    EXPECT_EQ(TaldoAPIModule::name, "TaldoAPI");
}

} // namespace
} // namespace taldo::api
