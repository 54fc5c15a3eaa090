#pragma once

// Checks record declarations against a schema fixture in tests/fixtures/api:
// every key with its presence and JSON kind, in declared order (which is the
// sorted order), so that no key is missing, extra or mistyped, and no record
// of the fixture is left undeclared.

#include "support/TestPaths.h"
#include "core/support/Record.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace taldo::api::testing {

template <class... T>
struct TypeList {};

namespace detail {

template <class T>
void checkRecord(const core::json::Json &records, std::set<std::string> &seen)
{
    namespace json = core::json;
    const std::string name(json::schemaName<T>());
    SCOPED_TRACE(name);
    seen.insert(name);
    ASSERT_TRUE(records.contains(name));
    std::vector<json::FieldInfo> expected;
    for (const auto &row : records.at(name))
        expected.push_back({row.at("key"), row.at("required"), row.at("kind")});
    EXPECT_EQ(json::describe<T>(), expected);
    const auto keys = json::keys<T>();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(json::addedKeys<T>().empty());
}

} // namespace detail

template <class... T>
void checkSchemas(TypeList<T...>, const std::string &fixtureName)
{
    std::ifstream in(taldo::test::fixturePath("api/" + std::string(fixtureName)));
    std::stringstream text;
    text << in.rdbuf();
    const auto records = core::json::parse(text.str()).at("records");
    std::set<std::string> seen;
    (detail::checkRecord<T>(records, seen), ...);
    for (const auto &[name, rows] : records.items())
        EXPECT_TRUE(seen.contains(name)) << name << " is in the fixture but not declared";
}

} // namespace taldo::api::testing
