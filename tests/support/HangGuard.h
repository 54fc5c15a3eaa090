#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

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

// Ends the program when `what` has not returned within the hang guard: a
// wait on this thread that never ends could not fail the test otherwise.
class HangWatch {
public:
    explicit HangWatch(std::string what)
        : m_thread([this, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              if (!m_returned.wait_for(lock, hangGuard, [this] { return m_done; })) {
                  std::fprintf(stderr, "%s did not return\n", what.c_str());
                  std::_Exit(1);
              }
          })
    {
    }
    ~HangWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_returned.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_returned;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace taldo::test
