#pragma once

#include <chrono>

namespace taldo::test {

// How long a test waits in real time for something it expects: a child
// process, a private bus, an answer over a socket, a state its own threads
// reach. Only a guard against a broken test hanging the suite; no outcome
// depends on it, so it is generous enough for the sanitizer build on a busy
// machine with two cores. Outcomes follow the manual clock and explicit
// signals.
inline constexpr std::chrono::seconds hangGuard{60};
// The same in milliseconds, for Qt's waits that take an int.
inline constexpr int hangGuardMs = static_cast<int>(std::chrono::milliseconds(hangGuard).count());

} // namespace taldo::test
