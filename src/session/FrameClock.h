#pragma once

#include "runtime/Channel.h"
#include "runtime/Clock.h"

namespace taldo::session {

// The display's refreshes, as monotonic instants: one element per frame.
// The ride host supplies one (ticking at the screen's refresh rate, or a
// TimerFrameClock); the frame coalescer reads it. The stream may end, which
// means there will be no more frames. Dropping the stream stops its frames.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual runtime::Channel<runtime::MonotonicTime> frames() = 0;
};

} // namespace taldo::session
