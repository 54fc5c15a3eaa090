/*
 * Turns keychain library jobs into awaitable reads, writes and removals. Each operation wraps its
 * job in a factory and passes it to `run`, which picks the main thread, directly or by a hop.
 * There `runHere` builds and starts the job and waits on a completion that the job's finished
 * signal fulfils. The operation then maps the result: a missing entry is an ordinary outcome for
 * reads and removals, and other errors become a KeychainError.
 */
#include "sync/Keychain.h"

#include "runtime/Completion.h"
#include "runtime/Tasks.h"
#include "sync/KeychainError.h"

#include <QCoreApplication>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <functional>

namespace taldo::sync {
namespace {

// A copy of the job's answer, needed because the job deletes itself after finishing and the waiter
// resumes independently of it.
struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

using MakeJob = std::function<QKeychain::Job *()>;

// Starts the job on this (the main) thread and waits for its answer. A
// cancelled wait leaves the job to finish and delete itself.
QCoro::Task<JobResult> runHere(MakeJob make, std::stop_token stop)
{
    runtime::Completion<JobResult> done;
    QKeychain::Job *job = make();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Connected before the start so that the answer cannot be missed. The lambda holds its own
    // `done`, so a late answer still has somewhere to go after a cancelled wait. Only read jobs
    // carry data; for the others it stays empty.
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *finished) mutable {
        JobResult result{finished->error(), finished->errorString(), {}};
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            result.data = reading->binaryData();
        done.complete(std::move(result));
    });
    job->start();
    co_return co_await done.take(std::move(stop));
}

QCoro::Task<JobResult> run(MakeJob make, std::stop_token stop)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw KeychainError(QKeychain::OtherError, "no application event loop");
    // Already on the main thread, so no hop is needed. Otherwise the factory itself travels there,
    // so the job is created on the thread that runs it.
    if (QThread::currentThread() == app->thread()) {
        auto here = runHere(std::move(make), std::move(stop));
        co_return co_await std::move(here);
    }
    auto hop = runtime::callOn(
        app, [make = std::move(make)](std::stop_token s) { return runHere(make, std::move(s)); }, stop);
    co_return co_await std::move(hop);
}

[[noreturn]] void fail(const JobResult &result)
{
    const QString text = result.errorString.isEmpty() ? QStringLiteral("unknown") : result.errorString;
    throw KeychainError(static_cast<int>(result.error), text.toStdString());
}

} // namespace

// The base is initialised first, so the message is built from `text` before `m_text` moves it
// away.
KeychainError::KeychainError(int status, std::string text)
    : std::runtime_error("KeychainError(" + std::to_string(status) + ": " + text + ")"), m_status(status),
      m_text(std::move(text))
{
}

Keychain::Keychain(std::string service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<SecretStore::Bytes>> Keychain::read(std::string key, std::stop_token stop)
{
    const QString service = QString::fromStdString(m_service);
    auto running = run(
        [service, key = QString::fromStdString(key)] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return static_cast<QKeychain::Job *>(job);
        },
        std::move(stop));
    const JobResult result = co_await std::move(running);
    // An absent key gives an empty optional, which callers can tell from a stored empty value.
    if (result.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (result.error != QKeychain::NoError)
        fail(result);
    co_return Bytes(result.data.begin(), result.data.end());
}

QCoro::Task<void> Keychain::write(std::string key, Bytes value, std::stop_token stop)
{
    const QString service = QString::fromStdString(m_service);
    // The factory owns copies of service, key and bytes, so the job does not depend on this
    // object. A cancelled write may still take effect.
    auto running = run(
        [service, key = QString::fromStdString(key),
         data = QByteArray(reinterpret_cast<const char *>(value.data()), static_cast<qsizetype>(value.size()))] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(key);
            job->setBinaryData(data);
            return static_cast<QKeychain::Job *>(job);
        },
        std::move(stop));
    const JobResult result = co_await std::move(running);
    if (result.error != QKeychain::NoError)
        fail(result);
}

QCoro::Task<void> Keychain::remove(std::string key, std::stop_token stop)
{
    const QString service = QString::fromStdString(m_service);
    auto running = run(
        [service, key = QString::fromStdString(key)] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return static_cast<QKeychain::Job *>(job);
        },
        std::move(stop));
    const JobResult result = co_await std::move(running);
    // Removing a missing key succeeds, so a removal can be repeated.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        fail(result);
}

} // namespace taldo::sync
