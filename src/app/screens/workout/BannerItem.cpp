/*
 * Turns a session snapshot and an optional error text into the banners to show. Each condition is
 * tested on its own and in a fixed order, so several banners can stand together and the vector's
 * order is the order on screen. Nothing is remembered between calls: a banner goes when its
 * condition does.
 */
#include "app/screens/workout/BannerItem.h"

namespace taldo::app {

std::optional<std::string> BannerItem::actionTitle() const
{
    switch (action) {
    case Action::resume:
        return "Reanudar";
    case Action::close:
        return "Cerrar";
    case Action::none:
        break;
    }
    return std::nullopt;
}

std::vector<BannerItem> BannerItem::items(const session::Snapshot &snapshot,
                                          const std::optional<std::string> &errorText)
{
    using design::ChipTone;
    std::vector<BannerItem> out;
    if (snapshot.storageError)
        out.push_back({"No se pudo escribir en el disco: " + *snapshot.storageError +
                           ". Los datos siguen en memoria y se reintenta.",
                       ChipTone::bad, Action::none});
    if (snapshot.clockJumped)
        out.push_back({"El equipo durmió: la sesión está en pausa", ChipTone::warn, Action::resume});
    if (errorText)
        out.push_back({*errorText, ChipTone::bad, Action::close});
    for (const auto &sensor : snapshot.sensors) {
        if (sensor.slot != ble::SensorSlot::trainer)
            continue;
        // Only `lost` reads "desconectado"; every other status short of connected reads
        // "reconectando".
        if (sensor.status != ble::DeviceStatus::connected)
            out.push_back({std::string("Revavez ") +
                               (sensor.status == ble::DeviceStatus::lost ? "desconectado" : "reconectando") +
                               ": el tiempo sigue según la política de caída.",
                           ChipTone::warn, Action::none});
        // The first trainer entry decides, connected or not, which keeps this to one banner.
        break;
    }
    return out;
}

} // namespace taldo::app
