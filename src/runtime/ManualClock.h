#pragma once

#include "runtime/Clock.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace taldo::runtime {

namespace detail {
struct WaitNode;
}

// Virtual time for tests. Time stands still until advance() moves it; sleeps
// end only then, in deadline order (waits with the same deadline in the order
// they were made). While a due wait runs, now() reads its deadline, so a loop
// that sleeps one second at a time runs once per virtual second.
//
// advance() resumes the due waits of the calling thread itself, one after the
// other, and after each one runs everything that is queued on that thread
// (what the resumed code started: channel deliveries, completions, new sleeps
// that fall due within the step). Waits made on other threads are queued on
// their own threads and run there after advance() has returned.
class ManualClock final : public Clock {
public:
    // 2024-01-01 00:00:00 UTC.
    static constexpr core::Instant kDefaultWall = core::Instant::fromUnixSeconds(1704067200.0);

    explicit ManualClock(core::Instant wall = kDefaultWall, MonotonicTime start = MonotonicTime{});
    // Warns about sleeps still pending: their coroutines will never resume.
    ~ManualClock() override;

    core::Instant wall() const override;
    MonotonicTime now() const override;

    // Moves both times forward by `duration` (zero is allowed: it only runs
    // what is due and queued).
    void advance(Duration duration);
    // A jump of the wall time alone; monotonic time and the sleeps are untouched.
    void setWall(core::Instant wall);

    // Sleeps not yet ended (cancelled ones that have not resumed yet included).
    std::size_t pendingSleeps() const;

protected:
    QCoro::Task<void> sleepUntil(MonotonicTime deadline, std::stop_token stop) override;

private:
    struct SleepWait;
    using Key = std::pair<MonotonicTime, std::uint64_t>;

    void moveTo(MonotonicTime time); // under mutex

    mutable std::mutex mutex;
    MonotonicTime current;
    std::chrono::nanoseconds wallSinceUnix;
    std::uint64_t nextSequence = 0;
    std::map<Key, detail::WaitNode *> sleepers;
};

} // namespace taldo::runtime
