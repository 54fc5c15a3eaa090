/*
 * Words a temperature for its field, or gives an empty text without one.
 */
#include "app/screens/devices/RoomTempField.h"

#include "session/DevicePanel.h"

namespace taldo::app {

std::string RoomTempField::shown(std::optional<double> celsius)
{
    return celsius ? session::DevicePanel::decimal(*celsius, 1) : std::string();
}

} // namespace taldo::app
