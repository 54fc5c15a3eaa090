#include "api/TaldoAPIContract.h"

namespace taldo::api {
namespace {

template <ContractChecked T>
ContractModel model()
{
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

} // namespace taldo::api
