#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace taldo::app {

// Whoever stores what the room-temperature field commits: true when the text
// was accepted (a value or a clear), false when it was refused.
class RoomTempCommitter {
public:
    virtual ~RoomTempCommitter() = default;
    virtual QCoro::Task<bool> commitRoomTemp(std::string text) = 0;
};

} // namespace taldo::app
