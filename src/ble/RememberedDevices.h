#pragma once

#include "ble/RememberedDevice.h"
#include "core/support/Record.h"

#include <vector>

namespace taldo::ble {

// Pure operations on the remembered list. Each returns a new list, ordered by
// slot (equal slots keep their input order), in which a device fills one slot
// only and a slot holds one device.
struct RememberedDevices {
    RememberedDevices() = delete;

    static std::vector<RememberedDevice> sorted(std::vector<RememberedDevice> list);
    // Puts the entry in, replacing whatever shares its slot or its id; an
    // entry without capabilities takes those remembered for its id.
    static std::vector<RememberedDevice> merge(const std::vector<RememberedDevice> &list, const RememberedDevice &entry);
    static std::vector<RememberedDevice> merge(const std::vector<RememberedDevice> &list,
                                               const std::vector<RememberedDevice> &entries);
    // Brings up to date the entries remembered with the same id in the same slot.
    static std::vector<RememberedDevice> refresh(const std::vector<RememberedDevice> &list,
                                                 const std::vector<RememberedDevice> &fresh);
    static std::vector<RememberedDevice> forget(const std::vector<RememberedDevice> &list, SensorSlot slot);

    struct Decoded {
        std::vector<RememberedDevice> devices;
        // One per entry that did not decode, naming its position.
        std::vector<core::json::DecodeError> skipped;
    };
    // Reads the stored array entry by entry, so one bad entry does not cost
    // the others. Anything but an array fails as a whole.
    static Decoded decodeList(const core::json::Json &array);
    // The stored list as the devices are reconnected from it: decodeList,
    // with every entry left out logged in the "devices" category.
    static std::vector<RememberedDevice> read(const core::json::Json &array);
};

} // namespace taldo::ble
