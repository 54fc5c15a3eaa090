/*
 * Turns the compile-time type list TaldoAPIContract::Models into runtime descriptions and renders
 * them as one JSON document. The list is expanded once, in its own order, into a static vector.
 * document() walks that vector and builds the text afresh on each call.
 */
#include "api/TaldoAPIContract.h"

#include "core/support/RecordCoding.h"

namespace taldo::api {
namespace {

template <ContractChecked T>
ContractModel model()
{
    // Filled by position: swapping the two names or the two key lists would still compile.
    return {ContractDeclaration<T>::typeName, ContractDeclaration<T>::schemaName, codingKeyNames<T>(),
            localExtensionKeys<T>(), core::json::describe<T>()};
}

template <class... T>
std::vector<ContractModel> models(ModelList<T...>)
{
    return {model<T>()...};
}

} // namespace

const std::vector<ContractModel> &TaldoAPIContract::allModels()
{
    static const std::vector<ContractModel> list = models(Models{});
    return list;
}

std::string TaldoAPIContract::document()
{
    using core::json::Json;
    Json schemas = Json::object();
    for (const auto &m : allModels()) {
        Json properties = Json::object();
        Json required = Json::array();
        // A required key "id" of kind "string" adds {"id": {"type": "string"}} to properties and
        // "id" to required.
        for (const auto &field : m.fields) {
            // A key of any JSON kind is the schema that accepts everything.
            properties[field.key] = field.kind == "any" ? Json::object() : Json{{"type", field.kind}};
            if (field.required)
                required.push_back(field.key);
        }
        Json schema = {{"type", "object"}, {"properties", properties}, {"required", required}};
        if (!m.localExtensionKeys.empty())
            schema["x-taldo-local-keys"] = m.localExtensionKeys;
        // A repeated schema name would overwrite the earlier schema.
        schemas[std::string(m.schemaName)] = schema;
    }
    const Json document = {
        {"openapi", "3.1.0"},
        {"info", {{"title", "TALDO API"}, {"version", "1"}}},
        {"paths", Json::object()},
        {"components", {{"schemas", schemas}}},
    };
    return core::json::dump(document);
}

} // namespace taldo::api
