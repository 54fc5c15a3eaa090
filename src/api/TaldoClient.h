#pragma once

#include "api/Config.h"
#include "api/HTTPTransport.h"
#include "api/TaldoRequests.h"
#include "api/models/ActivityDetail.h"
#include "api/models/ActivityFuelOut.h"
#include "api/models/CalibEvaluateIn.h"
#include "api/models/CalibEvaluationOut.h"
#include "api/models/CalibPlannedOut.h"
#include "api/models/CalibProtocolsOut.h"
#include "api/models/CalibRegisterIn.h"
#include "api/models/CalibRegisteredOut.h"
#include "api/models/CalibScheduleTestIn.h"
#include "api/models/Health.h"
#include "api/models/Me.h"
#include "api/models/MetabolicCandidatesOut.h"
#include "api/models/MetabolicFitIn.h"
#include "api/models/MetabolicOut.h"
#include "api/models/MetabolicProfileOut.h"
#include "api/models/MetabolicScheduleIn.h"
#include "api/models/MetabolicScheduleOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionIn.h"
#include "api/models/PlanSessionPatch.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerRideDetailOut.h"
#include "api/models/TrainerRidesOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "api/models/TrainerUploadOut.h"
#include "core/program/TrainerProgram.h"
#include "core/support/Uuid.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// The client of the training platform's REST API under Config::apiBase: one
// asynchronous call per endpoint, each ending with its record or one Problem.
//
// A plain value: copies share the transport and the token provider, and any
// number of calls may run at once from any thread. It keeps nothing between
// calls (no token, no cache), retries nothing, logs nothing and never acts on
// a status: a 401 or 403 reaches the caller as the answer's Problem.
//
// Identifiers are always one path segment ("a/b" is sent as "a%2Fb"); an
// empty one, "." or ".." is refused with 400 "Invalid request" before the
// token is asked for. Requests that carry the token never follow a redirect.
class TaldoClient {
public:
    // The access token for the next request; fails with the auth session's
    // Problem (401 "Not signed in" when nobody is). Callable from any thread.
    using TokenProvider = TaldoRequests::TokenProvider;

    TaldoClient(Config config, std::shared_ptr<HTTPTransport> transport, TokenProvider token);

    const Config &config() const { return m_requests->config(); }

    QCoro::Task<Me> me(std::stop_token stop = {}) const;

    QCoro::Task<ProfileOut> profile(std::stop_token stop = {}) const;
    QCoro::Task<ProfileZonesOut> zones(std::stop_token stop = {}) const;
    QCoro::Task<ThresholdsOut> thresholds(std::stop_token stop = {}) const;
    QCoro::Task<TrainerSessionsOut> trainerSessions(std::stop_token stop = {}) const;
    // Only the given items go into the query ("planned_id", "protocol_id", "ftp_w").
    QCoro::Task<core::TrainerProgram> trainerProgram(std::optional<std::string> plannedId,
                                                     std::optional<std::string> protocolId,
                                                     std::optional<double> ftpW, std::stop_token stop = {}) const;
    QCoro::Task<TrainerRidesOut> rides(std::stop_token stop = {}) const;
    QCoro::Task<TrainerRideDetailOut> ride(std::string id, std::stop_token stop = {}) const;
    QCoro::Task<ActivityDetail> activity(std::string id, std::stop_token stop = {}) const;
    // `from` and `to` are "yyyy-MM-dd" days, sent as given.
    QCoro::Task<PlanCalendar> calendar(std::string from, std::string to, std::stop_token stop = {}) const;
    QCoro::Task<PlanSession> plannedSession(std::string id, std::stop_token stop = {}) const;
    QCoro::Task<PlanSession> createPlanned(PlanSessionIn session, std::stop_token stop = {}) const;
    QCoro::Task<PlanSession> patchPlanned(std::string id, PlanSessionPatch patch, std::stop_token stop = {}) const;
    // Any 2xx is success, whatever its body.
    QCoro::Task<void> deletePlanned(std::string id, std::stop_token stop = {}) const;
    QCoro::Task<ActivityFuelOut> activityFuel(std::string id, std::stop_token stop = {}) const;

    // The finished ride's FIT file as a multipart form with its id and links.
    QCoro::Task<TrainerUploadOut> uploadRide(std::vector<std::uint8_t> fit, core::Uuid rideId,
                                             std::optional<std::string> plannedId,
                                             std::optional<std::string> protocolId, std::stop_token stop = {}) const;
    // The session as ZWO text; bytes that are not UTF-8 read as U+FFFD.
    QCoro::Task<std::string> plannedZwo(std::string id, std::stop_token stop = {}) const;
    // A ride's FIT file through a signed link: an absolute http(s) link, or a
    // path with its query under Config::supabaseURL. No token is sent; what
    // arrives must be a whole FIT file (15 bytes or more, CRC 0), else
    // Problem{422, "Archivo FIT inválido"}.
    QCoro::Task<std::vector<std::uint8_t>> downloadFIT(std::string signedPath, std::stop_token stop = {}) const;
    // Needs no sign-in: no token is asked for.
    QCoro::Task<Health> health(std::stop_token stop = {}) const;

    QCoro::Task<CalibProtocolsOut> calibrationProtocols(std::stop_token stop = {}) const;
    QCoro::Task<CalibEvaluationOut> calibrationEvaluate(CalibEvaluateIn body, std::stop_token stop = {}) const;
    QCoro::Task<CalibRegisteredOut> calibrationRegister(CalibRegisterIn body, std::stop_token stop = {}) const;
    QCoro::Task<CalibPlannedOut> calibrationSchedule(CalibScheduleTestIn body, std::stop_token stop = {}) const;
    QCoro::Task<MetabolicOut> metabolic(std::stop_token stop = {}) const;
    QCoro::Task<MetabolicCandidatesOut> metabolicCandidates(std::stop_token stop = {}) const;
    QCoro::Task<MetabolicProfileOut> metabolicPreview(MetabolicFitIn body, std::stop_token stop = {}) const;
    QCoro::Task<MetabolicProfileOut> metabolicSaveProfile(MetabolicFitIn body, std::stop_token stop = {}) const;
    QCoro::Task<MetabolicScheduleOut> metabolicSchedule(MetabolicScheduleIn body, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const TaldoRequests> m_requests;
};

} // namespace taldo::api
