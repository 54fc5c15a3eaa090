/*
 * Implements the client's calls that do not fit the plain JSON pattern: a multipart upload, a
 * workout read as text, a download through a signed link and a health check. Each public method
 * hands m_requests and its arguments to a free coroutine, whose by-value parameters stay alive
 * while it waits. Upload and workout go through R::sendAuthorised. The download and the health
 * check call HTTP::send on the transport directly, without a token, and are the two that allow
 * redirects.
 */
#include "api/TaldoClient.h"

#include "core/fit/FitCRC.h"
#include "core/support/Text.h"

#include <QString>

namespace taldo::api {
namespace {

using R = TaldoRequests;

void append(std::vector<std::uint8_t> &out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

HTTP::Multipart rideForm(std::span<const std::uint8_t> fit, const std::string &rideId,
                         const std::optional<std::string> &plannedId, const std::optional<std::string> &protocolId)
{
    // A fresh random boundary makes a match inside the FIT bytes practically impossible; nothing
    // here searches for one.
    HTTP::Multipart form{"taldo-" + core::Uuid::random().toString(), {}};
    form.body.reserve(fit.size() + 1024);
    form.field("ride_id", rideId);
    if (plannedId)
        form.field("planned_id", *plannedId);
    if (protocolId)
        form.field("protocol_id", *protocolId);
    // The file part is written by hand and comes last. An empty line ends its headers, so the FIT
    // bytes start right after it; the line break before the closing boundary belongs to the
    // boundary and not to the file.
    append(form.body, "--" + form.boundary + "\r\n");
    append(form.body, "Content-Disposition: form-data; name=\"file\"; filename=\"taldo-revavez-" + rideId + ".fit\"\r\n");
    append(form.body, "Content-Type: application/vnd.ant.fit\r\n\r\n");
    form.body.insert(form.body.end(), fit.begin(), fit.end());
    append(form.body, "\r\n--" + form.boundary + "--\r\n");
    return form;
}

QCoro::Task<TrainerUploadOut> upload(R::Self self, std::vector<std::uint8_t> fit, core::Uuid rideId,
                                     std::optional<std::string> plannedId, std::optional<std::string> protocolId,
                                     std::stop_token stop)
{
    HTTP::Multipart form = rideForm(fit, core::text::lowercased(rideId.toString()), plannedId, protocolId);
    fit = {};
    HTTPRequest req = self->request(R::path("v1/trainer/activities"), "POST", "application/json");
    // Has to name the same boundary that rideForm() wrote into the body, or the receiver cannot
    // split the parts.
    req.setHeader("Content-Type", "multipart/form-data; boundary=" + form.boundary);
    req.body = std::move(form.body);
    req.kind = RequestKind::upload;
    auto sending = R::sendAuthorised(self, std::move(req), std::move(stop));
    const HTTPResult answer = co_await std::move(sending);
    co_return HTTP::decode<TrainerUploadOut>(R::success(answer).body, answer.response.statusCode);
}

QCoro::Task<std::string> zwo(R::Self self, R::Path path, std::stop_token stop)
{
    HTTPRequest req = self->request(path, "GET", "application/xml");
    auto sending = R::sendAuthorised(self, std::move(req), std::move(stop));
    const HTTPResult answer = co_await std::move(sending);
    const auto &body = R::success(answer).body;
    // The trip through QString is what replaces malformed UTF-8; copying the bytes straight into a
    // std::string would pass them on.
    co_return QString::fromUtf8(reinterpret_cast<const char *>(body.data()), static_cast<qsizetype>(body.size()))
        .toStdString();
}

// The link as it may be shown: without its query, which holds the signature.
std::string withoutQuery(const std::string &signedPath)
{
    // With neither "?" nor "#" the search gives npos and the whole string is kept; "/a.fit?x=1"
    // becomes "/a.fit".
    return signedPath.substr(0, signedPath.find_first_of("?#"));
}

// An absolute http(s) link as it is; anything else is a path (and query)
// under the auth service's base.
std::optional<QUrl> fitURL(const QUrl &authBase, const std::string &signedPath)
{
    const QUrl link(QString::fromStdString(signedPath), QUrl::TolerantMode);
    if (!link.isValid())
        return std::nullopt;
    if (link.scheme().toLower().startsWith(QLatin1String("http")))
        return link;
    QString path = authBase.path(QUrl::FullyEncoded);
    // Leaves exactly one slash at the join: base path "/base/" gives "/base/x.fit" for both
    // "x.fit" and "/x.fit".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString own = link.path(QUrl::FullyEncoded);
    if (!own.startsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QUrl out = authBase;
    out.setFragment({});
    out.setPath(path + own, QUrl::TolerantMode);
    // Handed over percent-encoded, since decoding an escape such as %26 would change the signed
    // query.
    out.setQuery(link.hasQuery() ? link.query(QUrl::FullyEncoded) : QString(), QUrl::TolerantMode);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

QCoro::Task<std::vector<std::uint8_t>> fitFile(R::Self self, std::string signedPath, std::stop_token stop)
{
    // The link carries its own signature: plain http only to this machine.
    auto url = fitURL(self->config().supabaseURL.qurl(), signedPath);
    if (!url || !isSecureOrLoopback(*url))
        throw Problem(400, "Invalid request", withoutQuery(signedPath));
    HTTPRequest req;
    req.url = std::move(*url);
    req.setHeader("Accept", "application/octet-stream");
    req.followRedirects = true;
    req.kind = RequestKind::download;
    auto sending = HTTP::send(self->transport(), std::move(req), std::move(stop));
    HTTPResult answer = co_await std::move(sending);
    // Comes before the content checks, so an error status is reported as such and not as a bad FIT
    // file.
    R::success(answer);
    // A FIT file ends with its own CRC, so the CRC over all its bytes is 0 when it is intact. An
    // empty body would pass that test too, as the calculation starts from 0; the size test stops
    // it.
    if (answer.body.size() < 15 || core::FitCRC::crc(answer.body) != 0)
        throw Problem(422, "Archivo FIT inválido");
    // A member of a local is not moved implicitly; without std::move the whole file would be
    // copied.
    co_return std::move(answer.body);
}

QCoro::Task<Health> healthOf(R::Self self, std::stop_token stop)
{
    HTTPRequest req = self->request(R::path("health"), "GET", "application/json");
    req.followRedirects = true;
    auto sending = HTTP::send(self->transport(), std::move(req), std::move(stop));
    const HTTPResult answer = co_await std::move(sending);
    co_return HTTP::decode<Health>(R::success(answer).body, answer.response.statusCode);
}

} // namespace

QCoro::Task<TrainerUploadOut> TaldoClient::uploadRide(std::vector<std::uint8_t> fit, core::Uuid rideId,
                                                      std::optional<std::string> plannedId,
                                                      std::optional<std::string> protocolId, std::stop_token stop) const
{
    return upload(m_requests, std::move(fit), rideId, std::move(plannedId), std::move(protocolId), std::move(stop));
}

QCoro::Task<std::string> TaldoClient::plannedZwo(std::string id, std::stop_token stop) const
{
    // For id "42" the path is v1/planning/sessions/42/workout.zwo.
    return zwo(m_requests, R::path("v1/planning/sessions/", id, "/workout.zwo"), std::move(stop));
}

QCoro::Task<std::vector<std::uint8_t>> TaldoClient::downloadFIT(std::string signedPath, std::stop_token stop) const
{
    return fitFile(m_requests, std::move(signedPath), std::move(stop));
}

QCoro::Task<Health> TaldoClient::health(std::stop_token stop) const
{
    return healthOf(m_requests, std::move(stop));
}

} // namespace taldo::api
