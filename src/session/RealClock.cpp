/*
 * Runs a handler at wall-clock multiples of a period through a detached coroutine per schedule.
 * Each round computes the next boundary, sleeps until it, checks for a stop and calls the handler;
 * the returned handle shares only a stop state with that coroutine.
 */
#include "session/RealClock.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <cmath>
#include <limits>
#include <stop_token>

namespace taldo::session {

namespace {

// Rounded down; the micro-second allowance absorbs the error of the double
// the wall time travels in, so an exact boundary reads as itself.
std::int64_t floorMs(const runtime::Clock &clock)
{
    const double ms = std::floor(clock.wall().unixSeconds() * 1000.0 + 1e-3);
    // Written as a negation so that NaN is caught too and gives 0; casting an out-of-range double
    // would be undefined.
    if (!(ms > -9.2e18 && ms < 9.2e18))
        return ms > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return static_cast<std::int64_t>(ms);
}

// Strictly after n: with p = 1000, 2000 gives 3000. Division truncates toward zero, so a negative
// n needs the correction: -1 gives 0, not 1000.
std::int64_t nextBoundary(std::int64_t n, std::int64_t p)
{
    std::int64_t q = n / p;
    if (n % p < 0)
        --q;
    return (q + 1) * p;
}

QCoro::Task<> runEvery(runtime::Clock &clock, std::int64_t p, SessionClock::Handler handler, std::stop_token stop)
{
    for (;;) {
        const std::int64_t n = floorMs(clock);
        const std::int64_t boundary = nextBoundary(n, p);
        std::int64_t wait = boundary - n;
        while (wait > 0) {
            auto sleep = clock.sleep(std::chrono::milliseconds(wait), stop);
            co_await std::move(sleep);
            wait = boundary - floorMs(clock);
            if (wait >= p)
                break;
        }
        // Checked after the sleep, so a handle cancelled meanwhile gets no further run.
        if (stop.stop_requested())
            co_return;
        handler();
    }
}

// The token keeps the stop state alive, so the coroutine may outlive this handle.
class TimerHandle final : public Cancellable {
public:
    ~TimerHandle() override { m_stop.request_stop(); }
    void cancel() override { m_stop.request_stop(); }
    std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
};

} // namespace

std::int64_t RealClock::wallMs() const { return floorMs(m_system); }

// The minimum of 1 also keeps nextBoundary from dividing by zero.
std::int64_t RealClock::periodMs(runtime::Duration every) { return std::max<std::int64_t>(1, milliseconds(every)); }

std::unique_ptr<Cancellable> RealClock::schedule(runtime::Duration every, Handler handler)
{
    auto handle = std::make_unique<TimerHandle>();
    runtime::detach(runEvery(m_system, periodMs(every), std::move(handler), handle->token()), "session clock",
                    runtime::lcSession);
    return handle;
}

} // namespace taldo::session
