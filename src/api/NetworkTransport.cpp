#include "api/NetworkTransport.h"

#include "runtime/Errors.h"
#include "runtime/Tasks.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <memory>

namespace taldo::api {
namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// What the watchdog and the reply's signals share for one request.
struct Watch {
    runtime::MonotonicTime lastActivity;
    bool finished = false;
    bool timedOut = false;
    bool tooLarge = false;
    bool cancelled = false;
    std::stop_source watchdogStop;
};

// Aborts the reply once it has been idle for `timeout` or reaches `endsAt`,
// or when the caller stops the request. Ends when the request has finished.
QCoro::Task<void> watchdog(std::shared_ptr<Watch> watch, runtime::Clock &clock, runtime::Duration timeout,
                           runtime::MonotonicTime endsAt, QPointer<QNetworkReply> reply)
{
    try {
        for (;;) {
            co_await clock.sleep(std::min(watch->lastActivity + timeout, endsAt),
                                 watch->watchdogStop.get_token());
            const runtime::MonotonicTime now = clock.now();
            if (now >= endsAt || now >= watch->lastActivity + timeout) {
                watch->timedOut = true;
                if (reply)
                    reply->abort();
                co_return;
            }
        }
    } catch (const runtime::CancelledError &) {
        if (!watch->finished) {
            watch->cancelled = true;
            if (reply)
                reply->abort();
        }
    }
}

// Resumes once, when the reply has finished. QCoro's own awaiter stays
// connected after the first `finished`, and a reply that reports its error
// twice emits it twice: the request would be resumed a second time.
struct Finished {
    QNetworkReply *reply;

    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QObject::connect(reply, &QNetworkReply::finished, reply, [waiting] { waiting.resume(); },
                         Qt::SingleShotConnection);
    }
    void await_resume() const {}
};

std::string sizeText(std::int64_t bytes)
{
    constexpr std::int64_t mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A credential goes no further than the origin it was meant for.
QNetworkRequest::RedirectPolicy redirectPolicy(const HTTPRequest &request)
{
    if (!request.followRedirects)
        return QNetworkRequest::ManualRedirectPolicy;
    return request.carriesCredentials() ? QNetworkRequest::SameOriginRedirectPolicy
                                        : QNetworkRequest::NoLessSafeRedirectPolicy;
}

// Errors that come with a complete HTTP answer (4xx and 5xx statuses). Qt
// files 400 and 418 under the protocol errors.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Qt's error texts may quote the request's URL; its query (a signed link's
// signature) and user-info never reach an error text or the log.
std::string withoutSecrets(QString text, const QUrl &url)
{
    const QUrl bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    for (const QUrl::ComponentFormattingOptions format :
         {QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded), QUrl::ComponentFormattingOptions(QUrl::FullyEncoded)}) {
        for (const QString &full : {url.toString(format), url.toDisplayString(format)})
            text.replace(full, bare.toString());
        for (const QString &part : {url.query(format), url.userInfo(format), url.fragment(format)})
            if (!part.isEmpty())
                text.replace(part, QStringLiteral("…"));
    }
    return text.toStdString();
}

} // namespace

runtime::Duration NetworkTransport::deadline(RequestKind kind)
{
    switch (kind) {
    case RequestKind::upload:
        return uploadDeadline;
    case RequestKind::download:
        return downloadDeadline;
    case RequestKind::json:
        break;
    }
    return jsonDeadline;
}

NetworkTransport::NetworkTransport(QNetworkAccessManager &manager, runtime::Clock &clock)
    : NetworkTransport(manager, clock, Options{})
{
}

NetworkTransport::NetworkTransport(QNetworkAccessManager &manager, runtime::Clock &clock, Options options)
    : m_manager(manager), m_clock(clock), m_options(options)
{
}

QCoro::Task<HTTPResult> NetworkTransport::send(HTTPRequest request, std::stop_token stop)
{
    if (QThread::currentThread() != m_manager.thread()) {
        auto hop = runtime::callOn(
            &m_manager,
            [this, request = std::move(request)](std::stop_token s) mutable { return sendHere(std::move(request), s); },
            stop);
        co_return co_await std::move(hop);
    }
    auto here = sendHere(std::move(request), std::move(stop));
    co_return co_await std::move(here);
}

QCoro::Task<HTTPResult> NetworkTransport::sendHere(HTTPRequest request, std::stop_token stop)
{
    Q_ASSERT(QThread::currentThread() == m_manager.thread());
    if (!request.url.isValid() || !isHttp(request.url))
        throw TransportError("Solo se admiten direcciones http y https.");
    if (stop.stop_requested())
        throw runtime::CancelledError();

    QNetworkRequest qrequest(request.url);
    for (const auto &[name, value] : request.headers)
        qrequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirectPolicy(request));
    const QByteArray body(reinterpret_cast<const char *>(request.body.data()),
                          static_cast<qsizetype>(request.body.size()));

    auto watch = std::make_shared<Watch>();
    watch->lastActivity = m_clock.now();
    const runtime::MonotonicTime endsAt = watch->lastActivity + deadline(request.kind);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_manager.sendCustomRequest(qrequest, QByteArray::fromStdString(request.method), body));
    QNetworkReply *r = reply.get();
    const std::int64_t limit = m_options.maxBodyBytes;
    runtime::Clock *clock = &m_clock;

    const auto touch = [watch, clock] { watch->lastActivity = clock->now(); };
    QObject::connect(r, &QNetworkReply::uploadProgress, r, touch);
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, touch);
    // Qt holds back progress signals that come within 100 ms of the last
    // one; every arrival of body bytes is told at once.
    QObject::connect(r, &QNetworkReply::readyRead, r, touch);
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [watch, clock, r, limit](qint64 received, qint64 total) {
        watch->lastActivity = clock->now();
        if (received > limit || total > limit) {
            watch->tooLarge = true;
            r->abort();
        }
    });

    // The caller's stop reaches the watchdog, which aborts on this thread.
    std::stop_callback forwardStop(stop, [watch] { watch->watchdogStop.request_stop(); });
    auto guard = watchdog(watch, m_clock, m_options.timeout, endsAt, QPointer<QNetworkReply>(r));

    co_await Finished{r};
    watch->finished = true;
    watch->watchdogStop.request_stop();
    co_await std::move(guard);

    if (watch->cancelled)
        throw runtime::CancelledError();
    if (watch->timedOut)
        throw runtime::TimeoutError();
    if (watch->tooLarge)
        throw TransportError("La respuesta del servidor supera el tamaño máximo de " + sizeText(limit) + ".");

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (r->error() == QNetworkReply::InsecureRedirectError)
        throw TransportError(
            "El servidor redirige a otro origen o a una conexión menos segura; no se sigue.");
    if (!isStatusError(r->error()))
        throw TransportError(withoutSecrets(r->errorString(), request.url));
    if (!status.isValid())
        throw TransportError("La respuesta del servidor no es HTTP.");

    HTTPResult result;
    const QByteArray data = r->readAll();
    result.body.assign(data.begin(), data.end());
    result.response.statusCode = status.toInt();
    for (const auto &[name, value] : r->rawHeaderPairs())
        result.response.headers.emplace_back(name.toStdString(), value.toStdString());
    co_return result;
}

} // namespace taldo::api
