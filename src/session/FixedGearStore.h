#pragma once

#include "core/blecodec/FixedGear.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace taldo::session {

// The fixed gear declared for each trainer, kept across launches in the
// settings under "trainer.fixedGear" as the bytes of one JSON object from
// device identifier to gear. Unreadable data reads as no gears, an unusable
// member as no gear for that trainer; nothing here reports an error. The
// settings belong to the caller and must outlive the store.
class FixedGearStore {
public:
    static constexpr std::string_view key = "trainer.fixedGear";

    explicit FixedGearStore(QSettings &defaults) : m_defaults(defaults) {}

    std::map<std::string, core::blecodec::FixedGear> all() const;
    std::optional<core::blecodec::FixedGear> gear(const std::string &deviceId) const;
    // Writes the whole map back, without `deviceId` when `gear` is absent;
    // members that no longer read are dropped with it.
    void set(const std::optional<core::blecodec::FixedGear> &gear, const std::string &deviceId);

private:
    QSettings &m_defaults;
};

} // namespace taldo::session
