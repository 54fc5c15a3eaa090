#pragma once

// The errors every runtime wait can end with. Layers above translate them into
// their own errors where their callers expect one (the device layer turns a
// TimeoutError into its own time-out error, for instance).

#include <stdexcept>

namespace taldo::runtime {

// A wait ended because its std::stop_token was stopped. This is the one
// cancellation error of the project: code that catches it should let it
// propagate after cleaning up, and never report it as a failure.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("operación cancelada") {}
};

// An operation run under withTimeout() did not finish before its deadline.
class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("tiempo de espera agotado") {}
};

// The side that should have delivered a result went away without doing so
// (an actor deleted before it ran a cross-thread call, for instance).
class BrokenPromiseError : public std::runtime_error {
public:
    BrokenPromiseError() : std::runtime_error("la operación terminó sin resultado") {}
};

} // namespace taldo::runtime
