/*
 * Maps the JSON endpoints to methods that each name a path, a query or body where one is needed,
 * and the record type of the answer. The work is done through TaldoRequests: R::get serves the
 * reads, R::json the calls with a body, and deleteAt the one call that yields no record. The
 * public methods are not coroutines themselves; they hand m_requests and their arguments on and
 * return the resulting task, so no coroutine here keeps a pointer to the client object.
 */
#include "api/TaldoClient.h"

namespace taldo::api {

namespace {
using R = TaldoRequests;
}

// The three parts are moved into one const TaldoRequests that no method replaces, so another
// configuration means another client. Moving from a client leaves its m_requests null; such an
// object must be assigned again before any call, config() included.
TaldoClient::TaldoClient(Config config, std::shared_ptr<HTTPTransport> transport, TokenProvider token)
    : m_requests(std::make_shared<const TaldoRequests>(std::move(config), std::move(transport), std::move(token)))
{
}

QCoro::Task<Me> TaldoClient::me(std::stop_token stop) const
{
    return R::get<Me>(m_requests, R::path("v1/me"), {}, std::move(stop));
}

QCoro::Task<ProfileOut> TaldoClient::profile(std::stop_token stop) const
{
    return R::get<ProfileOut>(m_requests, R::path("v1/profile"), {}, std::move(stop));
}

QCoro::Task<ProfileZonesOut> TaldoClient::zones(std::stop_token stop) const
{
    return R::get<ProfileZonesOut>(m_requests, R::path("v1/profile/zones"), {}, std::move(stop));
}

QCoro::Task<ThresholdsOut> TaldoClient::thresholds(std::stop_token stop) const
{
    return R::get<ThresholdsOut>(m_requests, R::path("v1/thresholds"), {}, std::move(stop));
}

QCoro::Task<TrainerSessionsOut> TaldoClient::trainerSessions(std::stop_token stop) const
{
    return R::get<TrainerSessionsOut>(m_requests, R::path("v1/trainer/sessions"), {}, std::move(stop));
}

QCoro::Task<core::TrainerProgram> TaldoClient::trainerProgram(std::optional<std::string> plannedId,
                                                              std::optional<std::string> protocolId,
                                                              std::optional<double> ftpW, std::stop_token stop) const
{
    // An item is added when its optional holds a value, whatever that value is: an empty string or
    // 0.0 is still sent. With plannedId "p1", no protocolId and ftpW 250, the query holds
    // planned_id and ftp_w, in that order; with none given it stays empty.
    std::vector<HTTP::QueryItem> query;
    if (plannedId)
        query.push_back({"planned_id", std::move(*plannedId)});
    if (protocolId)
        query.push_back({"protocol_id", std::move(*protocolId)});
    if (ftpW)
        query.push_back({"ftp_w", HTTP::number(*ftpW)});
    return R::get<core::TrainerProgram>(m_requests, R::path("v1/trainer/program"), std::move(query), std::move(stop));
}

QCoro::Task<TrainerRidesOut> TaldoClient::rides(std::stop_token stop) const
{
    return R::get<TrainerRidesOut>(m_requests, R::path("v1/trainer/rides"), {}, std::move(stop));
}

QCoro::Task<TrainerRideDetailOut> TaldoClient::ride(std::string id, std::stop_token stop) const
{
    // Pass the id as its own argument and not joined to the prefix, so that R::path can tell it
    // from the fixed text and keep it one segment.
    return R::get<TrainerRideDetailOut>(m_requests, R::path("v1/trainer/rides/", id), {}, std::move(stop));
}

QCoro::Task<ActivityDetail> TaldoClient::activity(std::string id, std::stop_token stop) const
{
    return R::get<ActivityDetail>(m_requests, R::path("v1/activities/", id), {}, std::move(stop));
}

QCoro::Task<PlanCalendar> TaldoClient::calendar(std::string from, std::string to, std::stop_token stop) const
{
    // Both items are sent even when a day is an empty string, unlike the optional items of
    // trainerProgram().
    return R::get<PlanCalendar>(m_requests, R::path("v1/planning/calendar"), {{"from", std::move(from)}, {"to", std::move(to)}},
                             std::move(stop));
}

QCoro::Task<PlanSession> TaldoClient::plannedSession(std::string id, std::stop_token stop) const
{
    return R::get<PlanSession>(m_requests, R::path("v1/planning/sessions/", id), {}, std::move(stop));
}

QCoro::Task<PlanSession> TaldoClient::createPlanned(PlanSessionIn session, std::stop_token stop) const
{
    return R::json<PlanSession>(m_requests, "POST", R::path("v1/planning/sessions"), std::move(session), std::move(stop));
}

QCoro::Task<PlanSession> TaldoClient::patchPlanned(std::string id, PlanSessionPatch patch, std::stop_token stop) const
{
    return R::json<PlanSession>(m_requests, "PATCH", R::path("v1/planning/sessions/", id), std::move(patch), std::move(stop));
}

namespace {
// Takes its parameters by value, so they live in the coroutine frame while the request is under
// way; references to deletePlanned()'s locals would be gone by then.
QCoro::Task<void> deleteAt(R::Self self, R::Path path, std::stop_token stop)
{
    HTTPRequest req = self->request(path, "DELETE", "application/json");
    auto sending = R::sendAuthorised(self, std::move(req), std::move(stop));
    // Called for its check only. The body is not decoded, so a 204 without one ends the task as
    // normally as a 200 with one.
    R::success(co_await std::move(sending));
}
} // namespace

QCoro::Task<void> TaldoClient::deletePlanned(std::string id, std::stop_token stop) const
{
    return deleteAt(m_requests, R::path("v1/planning/sessions/", id), std::move(stop));
}

QCoro::Task<ActivityFuelOut> TaldoClient::activityFuel(std::string id, std::stop_token stop) const
{
    // This path lies under v1/metabolic/activities/, not under the v1/activities/ that activity()
    // reads.
    return R::get<ActivityFuelOut>(m_requests, R::path("v1/metabolic/activities/", id), {}, std::move(stop));
}

QCoro::Task<CalibProtocolsOut> TaldoClient::calibrationProtocols(std::stop_token stop) const
{
    return R::get<CalibProtocolsOut>(m_requests, R::path("v1/calibration/protocols"), {}, std::move(stop));
}

QCoro::Task<CalibEvaluationOut> TaldoClient::calibrationEvaluate(CalibEvaluateIn body, std::stop_token stop) const
{
    return R::json<CalibEvaluationOut>(m_requests, "POST", R::path("v1/calibration/evaluate"), std::move(body), std::move(stop));
}

QCoro::Task<CalibRegisteredOut> TaldoClient::calibrationRegister(CalibRegisterIn body, std::stop_token stop) const
{
    return R::json<CalibRegisteredOut>(m_requests, "POST", R::path("v1/calibration/register"), std::move(body), std::move(stop));
}

QCoro::Task<CalibPlannedOut> TaldoClient::calibrationSchedule(CalibScheduleTestIn body, std::stop_token stop) const
{
    return R::json<CalibPlannedOut>(m_requests, "POST", R::path("v1/calibration/schedule"), std::move(body), std::move(stop));
}

QCoro::Task<MetabolicOut> TaldoClient::metabolic(std::stop_token stop) const
{
    return R::get<MetabolicOut>(m_requests, R::path("v1/metabolic"), {}, std::move(stop));
}

QCoro::Task<MetabolicCandidatesOut> TaldoClient::metabolicCandidates(std::stop_token stop) const
{
    return R::get<MetabolicCandidatesOut>(m_requests, R::path("v1/metabolic/candidates"), {}, std::move(stop));
}

QCoro::Task<MetabolicProfileOut> TaldoClient::metabolicPreview(MetabolicFitIn body, std::stop_token stop) const
{
    return R::json<MetabolicProfileOut>(m_requests, "POST", R::path("v1/metabolic/preview"), std::move(body), std::move(stop));
}

QCoro::Task<MetabolicProfileOut> TaldoClient::metabolicSaveProfile(MetabolicFitIn body, std::stop_token stop) const
{
    // Differs from metabolicPreview() in the path alone: body and answer types are the same, so
    // mixing up the two paths would still compile.
    return R::json<MetabolicProfileOut>(m_requests, "POST", R::path("v1/metabolic/profiles"), std::move(body), std::move(stop));
}

QCoro::Task<MetabolicScheduleOut> TaldoClient::metabolicSchedule(MetabolicScheduleIn body, std::stop_token stop) const
{
    return R::json<MetabolicScheduleOut>(m_requests, "POST", R::path("v1/metabolic/schedule"), std::move(body), std::move(stop));
}

} // namespace taldo::api
