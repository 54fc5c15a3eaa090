#pragma once

// What a type declares so that its JSON shape can be compared with the API's
// contract document: the schema it mirrors, the JSON keys it reads and writes
// (in declaration order) and the keys the program adds that the contract
// lacks. The application never reads these; a contract check does.

#include "core/support/Record.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// An API record: a record of the coding layer that names its schema.
template <class T>
concept APIRecord = core::json::Record<T> && requires {
    { T::schemaName } -> std::convertible_to<std::string_view>;
};

// Specialised for every type that travels in the server's JSON. API records
// get theirs from their own declaration; the program's wire types have
// theirs written out beside the API (the program model knows nothing of it).
template <class T>
struct ContractDeclaration;

template <APIRecord T>
struct ContractDeclaration<T> {
    // An API record mirrors the schema of its own name.
    static constexpr std::string_view typeName = T::schemaName;
    static constexpr std::string_view schemaName = T::schemaName;
    static std::vector<std::string> codingKeyNames() { return core::json::keys<T>(); }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

// The program's wire types declare theirs in WireTypeContracts.h; declared
// here so that no use can silently take the API-record form for them.
} // namespace taldo::api
namespace taldo::core {
struct TrainerProgram;
struct ProgramRoad;
struct ProgramRoadValue;
struct ProgramStep;
struct ThresholdUsed;
struct Zone;
struct WBalModel;
} // namespace taldo::core
namespace taldo::api {
template <>
struct ContractDeclaration<core::TrainerProgram>;
template <>
struct ContractDeclaration<core::ProgramRoad>;
template <>
struct ContractDeclaration<core::ProgramRoadValue>;
template <>
struct ContractDeclaration<core::ProgramStep>;
template <>
struct ContractDeclaration<core::ThresholdUsed>;
template <>
struct ContractDeclaration<core::Zone>;
template <>
struct ContractDeclaration<core::WBalModel>;

template <class T>
concept ContractChecked = requires(const T &value, const core::json::Json &j) {
    { ContractDeclaration<T>::typeName } -> std::convertible_to<std::string_view>;
    { ContractDeclaration<T>::schemaName } -> std::convertible_to<std::string_view>;
    { ContractDeclaration<T>::codingKeyNames() } -> std::same_as<std::vector<std::string>>;
    { ContractDeclaration<T>::localExtensionKeys() } -> std::same_as<std::vector<std::string>>;
    { core::json::decode<T>(j) } -> std::same_as<T>;
    { core::json::encode(value) } -> std::same_as<core::json::Json>;
};

template <ContractChecked T>
std::string_view schemaName()
{
    return ContractDeclaration<T>::schemaName;
}

template <ContractChecked T>
std::vector<std::string> codingKeyNames()
{
    return ContractDeclaration<T>::codingKeyNames();
}

template <ContractChecked T>
std::vector<std::string> localExtensionKeys()
{
    return ContractDeclaration<T>::localExtensionKeys();
}

} // namespace taldo::api
