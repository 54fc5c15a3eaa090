/*
 * Converts between the event variant and its one-key JSON object, using each case's `name` as the
 * key. Encoding visits the active case; decoding first looks for a single known key and only then
 * decodes the payload under it. Both templates walk the variant by index at compile time, so a
 * case added to JournalEvent is picked up here without a new branch.
 */
#include "store/JournalEvent.h"
#include "core/support/RecordCoding.h"

namespace taldo::store {
namespace {

template <std::size_t I = 0>
std::optional<JournalEvent> decodeCase(std::string_view key, const core::json::Json &value)
{
    if constexpr (I == std::variant_size_v<JournalEvent>) {
        return std::nullopt;
    } else {
        using Case = std::variant_alternative_t<I, JournalEvent>;
        if (key == Case::name)
            return JournalEvent{core::json::decode<Case>(value)};
        return decodeCase<I + 1>(key, value);
    }
}

template <std::size_t I = 0>
bool namesCase(std::string_view key)
{
    if constexpr (I == std::variant_size_v<JournalEvent>)
        return false;
    else
        return key == std::variant_alternative_t<I, JournalEvent>::name || namesCase<I + 1>(key);
}

} // namespace

core::json::Json encodeJournalEvent(const JournalEvent &event)
{
    return std::visit(
        [](const auto &e) {
            using Case = std::decay_t<decltype(e)>;
            core::json::Json out = core::json::Json::object();
            out[std::string(Case::name)] = core::json::encode(e);
            return out;
        },
        event);
}

std::optional<JournalEvent> decodeJournalEvent(const core::json::Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const core::json::Json *found = nullptr;
    std::string_view foundKey;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Unknown keys are passed over, so an object with "notice" and an unrelated key still
        // decodes as a notice, while "notice" beside "command" is rejected.
        if (!namesCase(it.key()))
            continue;
        if (found)
            return std::nullopt; // two cases
        found = &it.value();
        foundKey = it.key();
    }
    if (!found)
        return std::nullopt;
    try {
        return decodeCase(foundKey, *found);
    } catch (const core::json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace taldo::store

TALDO_RECORD_CODER(taldo::store::journal::Transition);
TALDO_RECORD_CODER(taldo::store::journal::Command);
TALDO_RECORD_CODER(taldo::store::journal::Chunk);
TALDO_RECORD_CODER(taldo::store::journal::Overlay);
TALDO_RECORD_CODER(taldo::store::journal::ClockJump);
TALDO_RECORD_CODER(taldo::store::journal::DeviceStatus);
TALDO_RECORD_CODER(taldo::store::journal::Notice);
