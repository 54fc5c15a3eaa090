#include "app/session/DisplayLinkFrameClock.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/TimerFrameClock.h"

#include <atomic>
#include <limits>
#include <memory>

namespace taldo::app {

namespace {

struct Stream {
    explicit Stream(runtime::Sender<runtime::MonotonicTime> sender) : frames(std::move(sender)) {}

    runtime::Sender<runtime::MonotonicTime> frames;
    // Nanoseconds of the last swapped frame; min() before any.
    std::atomic<std::int64_t> lastSwap{std::numeric_limits<std::int64_t>::min()};
    QMetaObject::Connection swaps;
    std::stop_source readerGone;
};

bool swappedRecently(const Stream &stream, runtime::MonotonicTime now)
{
    const std::int64_t last = stream.lastSwap.load();
    return last != std::numeric_limits<std::int64_t>::min() &&
           now.time_since_epoch().count() - last < DisplayLinkFrameClock::swapFresh.count();
}

QCoro::Task<> fallback(std::shared_ptr<Stream> stream, QPointer<QQuickWindow> window,
                       runtime::Channel<runtime::MonotonicTime> timer)
{
    const auto stop = stream->readerGone.get_token();
    while (auto tick = co_await timer.next(stop)) {
        if (swappedRecently(*stream, *tick))
            continue;
        if (stream->frames.send(*tick) == runtime::SendResult::terminated)
            co_return;
        // An exposed window that stopped drawing is asked for a frame again.
        if (window && window->isExposed())
            window->update();
    }
}

} // namespace

runtime::Channel<runtime::MonotonicTime> DisplayLinkFrameClock::frames()
{
    auto [sender, channel] = runtime::Channel<runtime::MonotonicTime>::make(runtime::Buffering::newestOnly());
    auto stream = std::make_shared<Stream>(std::move(sender));

    session::TimerFrameClock timer(m_clock);
    auto ticks = timer.frames();

    if (QQuickWindow *window = m_window) {
        // frameSwapped comes from the render thread: it only reads the clock,
        // sends, and asks the window (on its own thread) for the next frame.
        stream->swaps = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [weak = std::weak_ptr<Stream>(stream), clock = &m_clock, target = QPointer<QQuickWindow>(window)] {
                const auto s = weak.lock();
                if (!s)
                    return;
                const auto now = clock->now();
                s->lastSwap = now.time_since_epoch().count();
                if (s->frames.send(now) == runtime::SendResult::terminated)
                    return;
                QMetaObject::invokeMethod(
                    target.data(), [target] { if (target) target->update(); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        window->update();
    }
    stream->frames.onTermination([weak = std::weak_ptr<Stream>(stream)] {
        if (const auto s = weak.lock()) {
            QObject::disconnect(s->swaps);
            s->readerGone.request_stop();
        }
    });
    runtime::detach(fallback(stream, m_window, std::move(ticks)), "display frames", runtime::lcSession);
    return std::move(channel);
}

} // namespace taldo::app
