/*
 * Starts one named thread lazily, hands out an object living on it as the target for posted work,
 * and joins it on destruction.
 */
#include "sync/FileThread.h"

#include <QObject>
#include <QThread>

namespace taldo::sync {

FileThread::FileThread() = default;

FileThread::~FileThread()
{
    if (!m_thread)
        return;
    Q_ASSERT(QThread::currentThread() != m_thread.get());
    m_thread->quit();
    m_thread->wait();
    m_context.reset(); // its thread has finished: safe to delete here
}

QObject *FileThread::home()
{
    // Concurrent first calls must not each create a thread.
    std::lock_guard lock(m_mutex);
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("sync-files"));
        m_context = std::make_unique<QObject>();
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }
    return m_context.get();
}

} // namespace taldo::sync
