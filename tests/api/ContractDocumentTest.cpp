/*
 * Checks the OpenAPI document that TaldoAPIContract::document() builds, first as bytes and then as
 * a structure. One test compares it with the file committed in the source tree, rewriting that
 * file first when asked to. The other parses the same text and walks allModels(), so each listed
 * type is held against its own schema: property kinds, required keys and local extension keys.
 */
#include "support/TestPaths.h"
#include "api/TaldoAPIContract.h"
#include "core/support/RecordCoding.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace taldo::api {
namespace {

namespace json = core::json;

const QString committedPath = taldo::test::qSourcePath("upstream/schema/openapi.json");

// The committed contract file must be exactly what the declarations give.
// Run with TALDO_WRITE_CONTRACT=1 to rewrite it after changing a record.
TEST(ContractDocument, CommittedFileIsTheDocumentOfTheDeclarations)
{
    const std::string document = TaldoAPIContract::document();
    // Only the presence of the variable counts, so TALDO_WRITE_CONTRACT=0 rewrites the file too.
    if (qEnvironmentVariableIsSet("TALDO_WRITE_CONTRACT")) {
        // QSaveFile writes to a temporary file and replaces the target at commit(), which also
        // returns false when an earlier write failed.
        QSaveFile out(committedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(document.data(), static_cast<qint64>(document.size()));
        ASSERT_TRUE(out.commit());
    }
    QFile file(committedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << committedPath.toStdString() << " is missing";
    // Byte for byte, line endings included. EXPECT_EQ would print both whole documents on a
    // failure.
    EXPECT_TRUE(file.readAll().toStdString() == document)
        << "upstream/schema/openapi.json differs from the record declarations. Regenerate it with\n"
           "  TALDO_WRITE_CONTRACT=1 build/tests/test_api --gtest_filter=ContractDocument.*\n"
           "and commit it: its SHA-256 is the contract fingerprint the application reports.";
}

TEST(ContractDocument, OneSchemaPerListedTypeWithKindsAndRequiredKeysInOrder)
{
    const json::Json document = json::parse(TaldoAPIContract::document());
    EXPECT_EQ(document.at("openapi"), "3.1.0");
    const json::Json &schemas = document.at("components").at("schemas");

    std::set<std::string> names;
    for (const auto &m : TaldoAPIContract::allModels())
        names.emplace(m.schemaName);
    EXPECT_EQ(names.size(), TaldoAPIContract::allModels().size()) << "two listed types share a schema";
    // Equal counts, together with the at() lookups below, mean that the document holds no schema
    // outside the list.
    EXPECT_EQ(schemas.size(), names.size());

    for (const auto &m : TaldoAPIContract::allModels()) {
        SCOPED_TRACE(std::string(m.typeName));
        const json::Json &schema = schemas.at(std::string(m.schemaName));
        EXPECT_EQ(schema.at("type"), "object");
        std::vector<std::string> required;
        for (const auto &field : m.fields) {
            const json::Json &property = schema.at("properties").at(field.key);
            // A field of kind any has the empty schema, which in JSON Schema accepts every value.
            if (field.kind == "any")
                EXPECT_TRUE(property.empty());
            else
                EXPECT_EQ(property.at("type"), field.kind);
            if (field.required)
                required.push_back(field.key);
        }
        EXPECT_EQ(schema.at("properties").size(), m.fields.size());
        EXPECT_EQ(schema.at("required").get<std::vector<std::string>>(), required);
        if (m.localExtensionKeys.empty())
            EXPECT_FALSE(schema.contains("x-taldo-local-keys"));
        else
            EXPECT_EQ(schema.at("x-taldo-local-keys").get<std::vector<std::string>>(), m.localExtensionKeys);
    }
}

} // namespace
} // namespace taldo::api
