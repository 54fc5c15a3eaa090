/*
 * Keeps the remembered list consistent as devices are added, updated and dropped, and reads it
 * from stored JSON. The list operations build new vectors and leave their inputs untouched;
 * updates funnel through the single-entry merge, which settles conflicts over slots and ids.
 */
#include "ble/RememberedDevices.h"

#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"

#include <algorithm>

namespace taldo::ble {

std::vector<RememberedDevice> RememberedDevices::sorted(std::vector<RememberedDevice> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const RememberedDevice &a, const RememberedDevice &b) { return a.slot < b.slot; });
    return list;
}

std::vector<RememberedDevice> RememberedDevices::merge(const std::vector<RememberedDevice> &list,
                                                       const RememberedDevice &entry)
{
    RememberedDevice incoming = entry;
    // Looked up by id alone, so a device that moves to another slot keeps its capabilities.
    if (!incoming.capabilities) {
        const auto same = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id == entry.id; });
        if (same != list.end())
            incoming.capabilities = same->capabilities;
    }
    // An old entry must differ in both slot and id to stay. With A in power and B in power_2,
    // merging B into power leaves only B in power: A lost its slot and B's old entry shares the
    // id.
    std::vector<RememberedDevice> out{incoming};
    for (const auto &e : list)
        if (e.slot != entry.slot && e.id != entry.id)
            out.push_back(e);
    return sorted(std::move(out));
}

std::vector<RememberedDevice> RememberedDevices::merge(const std::vector<RememberedDevice> &list,
                                                       const std::vector<RememberedDevice> &entries)
{
    // Sorted up front so the result is ordered even when `entries` is empty. Entries are applied
    // in turn, so a later one wins over an earlier one with the same slot or id.
    auto out = sorted(list);
    for (const auto &entry : entries)
        out = merge(out, entry);
    return out;
}

std::vector<RememberedDevice> RememberedDevices::refresh(const std::vector<RememberedDevice> &list,
                                                         const std::vector<RememberedDevice> &fresh)
{
    std::vector<RememberedDevice> kept;
    for (const auto &f : fresh) {
        // Both id and slot must match the original list; a fresh entry for a forgotten or
        // reassigned device is dropped instead of bringing it back.
        const bool remembered = std::any_of(list.begin(), list.end(),
                                            [&](const auto &e) { return e.id == f.id && e.slot == f.slot; });
        if (remembered)
            kept.push_back(f);
    }
    return merge(list, kept);
}

std::vector<RememberedDevice> RememberedDevices::forget(const std::vector<RememberedDevice> &list, SensorSlot slot)
{
    std::vector<RememberedDevice> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), [&](const auto &e) { return e.slot != slot; });
    return sorted(std::move(out));
}

RememberedDevices::Decoded RememberedDevices::decodeList(const core::json::Json &array)
{
    if (!array.is_array())
        core::json::wrongType(array, "array");
    Decoded out;
    std::size_t index = 0;
    for (const auto &element : array) {
        try {
            out.devices.push_back(core::json::decode<RememberedDevice>(element));
        } catch (const core::json::DecodeError &e) {
            out.skipped.push_back(e.within("[" + std::to_string(index) + "]"));
        }
        // Advances for failed elements too, so "[2]" names the third element of the stored array
        // whatever was skipped before it.
        ++index;
    }
    return out;
}

std::vector<RememberedDevice> RememberedDevices::read(const core::json::Json &array)
{
    auto decoded = decodeList(array);
    for (const auto &skipped : decoded.skipped)
        qCWarning(runtime::lcDevices).noquote()
            << QStringLiteral("remembered device skipped: %1").arg(QString::fromStdString(skipped.what()));
    return std::move(decoded.devices);
}

} // namespace taldo::ble
