/*
 * Converts a remembered device to and from its JSON object. Decoding goes through small helpers
 * that treat a null like a missing key and put the key into the error's path, so a failure deep
 * inside names where it happened. Encoding prefixes the errors of nested coders in a similar way
 * and leaves out optional values that are unset.
 */
#include "ble/RememberedDevice.h"

#include "core/support/RecordCoding.h"

namespace taldo::core::json {

namespace {

// The pointer refers into `object` and is valid only as long as that object is alive and
// unchanged.
const Json *present(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

template <class T>
T required(const Json &object, std::string_view key)
{
    const auto *value = present(object, key);
    if (!value)
        throw DecodeError(std::string(key), object.contains(key) ? "null for a required key" : "missing required key");
    try {
        return Coder<T>{}.decode(*value);
    } catch (const DecodeError &e) {
        throw e.within(key);
    }
}

// Only a missing or null key yields nullopt; a value that is there but malformed still throws
// through required().
template <class T>
std::optional<T> optional(const Json &object, std::string_view key)
{
    if (!present(object, key))
        return std::nullopt;
    return required<T>(object, key);
}

// A "slot" that is present but invalid throws rather than falling back to "role". A lone role
// "heart_rate2" gives heart_rate with index 2.
ble::SensorSlot slotOf(const Json &object)
{
    if (present(object, "slot"))
        return required<ble::SensorSlot>(object, "slot");
    const auto role = required<std::string>(object, "role");
    if (auto slot = ble::SensorSlot::fromId(role))
        return *slot;
    throw DecodeError("role", "unknown sensor role " + role);
}

} // namespace

ble::RememberedDevice Coder<ble::RememberedDevice>::decode(const Json &j) const
{
    if (!j.is_object())
        wrongType(j, "object");
    ble::RememberedDevice out;
    out.id = required<Uuid>(j, "id");
    out.name = required<std::string>(j, "name");
    out.slot = slotOf(j);
    out.lastSeen = required<Instant>(j, "lastSeen");
    out.capabilities = optional<ble::Capabilities>(j, "capabilities");
    // Entries without a transport are read as gatt, the same default the struct has.
    out.transport = optional<ble::Transport>(j, "transport").value_or(ble::Transport::gatt);
    out.advertisedName = optional<std::string>(j, "advertisedName");
    return out;
}

Json Coder<ble::RememberedDevice>::encode(const ble::RememberedDevice &device) const
{
    Json out = Json::object();
    out["id"] = Coder<Uuid>{}.encode(device.id);
    out["name"] = device.name;
    // Slot encoding can refuse: index 7 of power ends as "slot: unknown sensor slot power_7".
    try {
        out["slot"] = Coder<ble::SensorSlot>{}.encode(device.slot);
    } catch (const EncodeError &e) {
        throw EncodeError(std::string("slot: ") + e.what());
    }
    try {
        out["lastSeen"] = Coder<Instant>{}.encode(device.lastSeen);
    } catch (const EncodeError &e) {
        throw EncodeError(std::string("lastSeen: ") + e.what());
    }
    if (device.capabilities) {
        try {
            out["capabilities"] = Coder<ble::Capabilities>{}.encode(*device.capabilities);
        } catch (const EncodeError &e) {
            throw EncodeError(std::string("capabilities.") + e.what());
        }
    }
    out["transport"] = Coder<ble::Transport>{}.encode(device.transport);
    if (device.advertisedName)
        out["advertisedName"] = *device.advertisedName;
    return out;
}

} // namespace taldo::core::json
