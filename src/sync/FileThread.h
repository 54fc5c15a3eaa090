#pragma once

#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <mutex>
#include <type_traits>

class QObject;
class QThread;

namespace taldo::sync {

// A thread of its own for blocking file work (reading, writing and removing
// ride files), so that none of it runs on the caller's thread. The thread
// starts at the first call. Shared by std::shared_ptr among the copies of a
// worker; the last holder (never the file thread itself) stops it.
class FileThread {
public:
    FileThread();
    ~FileThread();
    FileThread(const FileThread &) = delete;
    FileThread &operator=(const FileThread &) = delete;

    // Runs `work()` on the file thread; its value or exception comes back to
    // the caller's thread. Capture by value.
    template <class F>
    static QCoro::Task<std::invoke_result_t<F &>> run(std::shared_ptr<FileThread> files, F work)
    {
        QObject *home = files->home();
        auto task = runtime::callOn(home, std::move(work));
        if constexpr (std::is_void_v<std::invoke_result_t<F &>>)
            co_await std::move(task);
        else
            co_return co_await std::move(task);
    }

private:
    QObject *home();

    std::mutex m_mutex;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

} // namespace taldo::sync
