#include "runtime/Tasks.h"

#include <QCoreApplication>

namespace taldo::runtime::detail {

void reportDetachedFailure(std::string_view name, LogCategory category, std::exception_ptr error)
{
    const auto label = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        qCDebug(category).noquote() << "task" << label << "cancelled";
    } catch (const std::exception &e) {
        qCWarning(category).noquote() << "task" << label << "failed:" << e.what();
    } catch (...) {
        qCWarning(category).noquote() << "task" << label << "failed with an unknown error";
    }
}

} // namespace taldo::runtime::detail

namespace taldo::runtime {

bool runEventsUntil(const std::shared_ptr<Clock> &clock, MonotonicTime deadline, const std::function<bool()> &done)
{
    if (done())
        return true;
    struct Bound {
        std::stop_source stop;
        bool passed = false;
    };
    auto bound = std::make_shared<Bound>();
    detach(
        [clock, deadline, bound]() -> QCoro::Task<void> {
            try {
                co_await clock->sleep(deadline, bound->stop.get_token());
                bound->passed = true;
            } catch (const CancelledError &) {
            }
        },
        "bounded wait");
    // One turn at least, also when the deadline has passed already: work
    // that ended in time, its word still queued, counts as ended.
    do
        QCoreApplication::processEvents(bound->passed ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
    while (!done() && !bound->passed);
    const bool ended = done();
    // The sleep, stopped, ends here rather than in a later turn of this
    // thread's loop, which may never come.
    bound->stop.request_stop();
    runPending();
    return ended;
}

} // namespace taldo::runtime
