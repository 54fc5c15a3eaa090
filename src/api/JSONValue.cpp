/*
 * Converts between the JSON library's tree and JSONValue, with one recursive walk for each
 * direction. The public calls start at level 1 and hand over to private overloads, which add one
 * for each array or object they enter and throw when a container lies deeper than
 * core::json::maxNesting, so the recursion stays bounded. The Coder functions at the end pass
 * straight through to the same two calls.
 */
#include "api/JSONValue.h"

#include "core/support/RecordCoding.h"

namespace taldo::api {

using core::json::Json;

JSONValue JSONValue::fromJson(const Json &j)
{
    return fromJson(j, 1);
}

JSONValue JSONValue::fromJson(const Json &j, std::size_t level)
{
    // Only containers are measured. Were the limit 2, [[1]] would read, since the 1 at level 3 is
    // a scalar, while [[[]]] would fail at its third array.
    if (j.is_structured() && level > core::json::maxNesting)
        throw core::json::DecodeError({}, core::json::tooDeep());
    switch (j.type()) {
    case Json::value_t::null:
        return Null{};
    case Json::value_t::boolean:
        return j.get<bool>();
    case Json::value_t::number_integer:
    // Integers beyond 2^53 may lose their last digits: 9007199254740993 is held as
    // 9007199254740992.
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return j.get<double>();
    case Json::value_t::string:
        return j.get<std::string>();
    case Json::value_t::array: {
        Array out;
        out.reserve(j.size());
        std::size_t index = 0;
        for (const auto &element : j) {
            try {
                out.push_back(fromJson(element, level + 1));
            } catch (const core::json::DecodeError &e) {
                // Each level adds its own index or key while the error unwinds, so the path is
                // built from the innermost step outwards.
                throw e.within("[" + std::to_string(index) + "]");
            }
            ++index;
        }
        return out;
    }
    case Json::value_t::object: {
        Object out;
        for (const auto &[key, value] : j.items()) {
            try {
                out.emplace(key, fromJson(value, level + 1));
            } catch (const core::json::DecodeError &e) {
                throw e.within(key);
            }
        }
        return out;
    }
    default:
        throw core::json::DecodeError({}, "expected a JSON value, found " + core::json::typeName(j));
    }
}

Json JSONValue::toJson() const
{
    return toJson(1);
}

Json JSONValue::toJson(std::size_t level) const
{
    if ((isArray() || isObject()) && level > core::json::maxNesting)
        throw core::json::EncodeError(core::json::tooDeep());
    return std::visit(
        [level](const auto &v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return v;
            } else if constexpr (std::is_same_v<T, double>) {
                return core::json::detail::writeNumber(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, Array>) {
                // Starting from an explicit array keeps an empty one as []; a default Json would
                // be written as null. The object case does the same for {}.
                Json out = Json::array();
                for (const auto &element : v)
                    out.push_back(element.toJson(level + 1));
                return out;
            } else if constexpr (std::is_same_v<T, Object>) {
                Json out = Json::object();
                for (const auto &[key, value] : v)
                    out[key] = value.toJson(level + 1);
                return out;
            } else {
                return nullptr;
            }
        },
        m_value);
}

} // namespace taldo::api

namespace taldo::core::json {

api::JSONValue Coder<api::JSONValue>::decode(const Json &j) const { return api::JSONValue::fromJson(j); }

Json Coder<api::JSONValue>::encode(const api::JSONValue &v) const { return v.toJson(); }

} // namespace taldo::core::json
