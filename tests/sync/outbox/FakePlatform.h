#pragma once

#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionIn.h"
#include "api/models/PlanSessionPatch.h"
#include "api/models/TrainerRideDetailOut.h"
#include "api/models/TrainerRidesOut.h"
#include "api/models/TrainerUploadOut.h"
#include "core/fit/FitCRC.h"
#include "core/fit/FitContainer.h"
#include "core/support/Instant.h"
#include "sync/SyncFixture.h"

#include <QUrlQuery>

#include <deque>
#include <map>

namespace taldo::sync::testing {

// The training platform's planned sessions, their day calendars and the ride
// upload, on the loopback server, with faults scripted per operation and call.
class FakePlatform {
public:
    // What the server does with one call of an operation.
    struct Step {
        enum class Kind { act, refuse, drop, actThenReset, actThenHold, actThenAnswer, answer };
        Kind kind = Kind::act;
        int status = 200;
        QByteArray body;
        Reply answer; // of actThenAnswer

        // Answers without acting (a status of 2xx and another body: an
        // answer about something else).
        static Step refuse(int status, QByteArray body = R"({"title":"Refused"})") { return {Kind::refuse, status, std::move(body), {}}; }
        // The connection ends before the server acts (the network went away).
        static Step drop() { return {Kind::drop, 0, {}, {}}; }
        static Step actThenReset() { return {Kind::actThenReset, 0, {}, {}}; }
        static Step actThenHold() { return {Kind::actThenHold, 0, {}, {}}; }
        // The server acts, and answers this instead of its own answer (a cut
        // answer, one that is not JSON, another body).
        static Step actThen(Reply answer) { return {Kind::actThenAnswer, 0, {}, std::move(answer)}; }
        // Answers this without acting (headers and all).
        static Step reply(Reply answer) { return {Kind::answer, 0, {}, std::move(answer)}; }
    };

    struct Upload {
        std::string rideId;
        std::vector<std::uint8_t> fit;
        std::optional<std::string> plannedId;
        std::string activityId;
        std::optional<std::string> duplicateOf;
        std::string start; // read from the file, when it carries one
    };

    std::vector<Upload> uploads; // every upload the server stored, in order
    // The start the server reads from a ride's file, by ride id (lower case).
    std::map<std::string, std::string> starts;
    std::map<std::string, api::PlanSession> sessions;
    std::vector<std::string> deleted;
    // By operation: "upload " + ride id (lower case), "create", "patch " + id,
    // "delete " + id, "session " + id, "calendar", "ride " + activity id (its
    // detail). Each call takes the next step.
    // (Qt sends a request once more when its connection ends before any
    // answer, so a lost answer is modelled as a reset and a dropped resend.)
    std::map<std::string, std::deque<Step>> script;
    int created = 0;
    // Whether a copy of a ride stored before is marked as its duplicate;
    // some servers keep the copies without a word.
    bool marksCopies = true;

    explicit FakePlatform(LoopbackServer &server) : m_server(server)
    {
        server.route("POST", api("v1/trainer/activities"), [this](const auto &r) { return upload(r); });
        server.route("POST", api("v1/planning/sessions"), [this](const auto &r) { return create(r); });
        server.route("GET", api("v1/planning/calendar"), [this](const auto &r) { return calendar(r); });
        server.route("GET", api("v1/trainer/rides"), [this](const auto &) { return rides(); });
    }

    // A session the server holds already (made elsewhere).
    api::PlanSession &add(const std::string &id, const std::string &date, std::optional<std::string> description,
                          bool editable = true)
    {
        api::PlanSession session;
        session.id = id;
        session.date = date;
        session.description = std::move(description);
        session.editable = editable;
        session.sport = "cycling";
        session.source = "taldo";
        session.delivery = "none";
        session.discipline = "bike";
        session.updated_at = "2024-01-01T00:00:00Z";
        sessions[id] = session;
        routeSession(id);
        return sessions[id];
    }

    // Stores an upload as the server does: a ride sent again (same ride id)
    // is kept as a duplicate of its first copy.
    Upload store(const std::string &rideId, std::vector<std::uint8_t> fit, std::optional<std::string> plannedId = std::nullopt)
    {
        Upload stored{rideId, std::move(fit), std::move(plannedId), "act-" + std::to_string(uploads.size() + 1),
                      std::nullopt, {}};
        stored.start = startOf(stored.fit);
        for (const auto &earlier : uploads)
            if (marksCopies && earlier.rideId == rideId && !earlier.duplicateOf)
                stored.duplicateOf = earlier.activityId;
        uploads.push_back(stored);
        routeRide(stored);
        return stored;
    }

    std::size_t uploadsOf(const std::string &rideId) const
    {
        return std::count_if(uploads.begin(), uploads.end(), [&](const Upload &u) { return u.rideId == rideId; });
    }

private:
    // The session's start_time of a FIT file, as an internet date-time.
    static std::string startOf(const std::vector<std::uint8_t> &fit)
    {
        std::string out;
        try {
            core::FitContainer::forEach(fit, [&](const core::FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
                if (def.global != 18)
                    return;
                std::size_t offset = 0;
                for (const auto &f : def.fields) {
                    const auto size = static_cast<std::size_t>(f.size);
                    if (f.num == 2)
                        if (const auto v = core::FitContainer::unsigned_(bytes.subspan(offset, size), def.bigEndian))
                            out = core::Instant::fromUnixMilliseconds((std::int64_t(*v) + 631065600) * 1000).iso8601();
                    offset += size;
                }
            });
        } catch (const std::exception &) {
        }
        return out;
    }

    Step next(const std::string &operation)
    {
        auto &steps = script[operation];
        if (steps.empty())
            return {};
        Step step = steps.front();
        steps.pop_front();
        return step;
    }

    // The answer of a step that does not let the server act, if it is one.
    static std::optional<Reply> refusal(const Step &step)
    {
        if (step.kind == Step::Kind::refuse)
            return Reply::json(step.status, step.body);
        if (step.kind == Step::Kind::drop)
            return Reply::resetting(Reply::Reset::afterReading);
        if (step.kind == Step::Kind::answer)
            return step.answer;
        return std::nullopt;
    }

    static Reply finish(const Step &step, Reply answer)
    {
        if (step.kind == Step::Kind::actThenAnswer)
            return step.answer;
        if (step.kind == Step::Kind::actThenReset)
            return Reply::resetting(Reply::Reset::afterReading);
        if (step.kind == Step::Kind::actThenHold)
            return Reply::held();
        return answer;
    }

    static std::map<std::string, QByteArray> formParts(const LoopbackServer::Request &request)
    {
        const QByteArray type = request.header("content-type").value_or("");
        const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
        std::map<std::string, QByteArray> parts;
        qsizetype at = request.body.indexOf(boundary);
        while (at >= 0) {
            const qsizetype start = at + boundary.size() + 2;
            const qsizetype end = request.body.indexOf("\r\n" + boundary, start);
            if (end < 0)
                break;
            const QByteArray part = request.body.mid(start, end - start);
            const qsizetype headEnd = part.indexOf("\r\n\r\n");
            const QByteArray head = part.left(headEnd);
            const qsizetype nameAt = head.indexOf("name=\"") + 6;
            parts[head.mid(nameAt, head.indexOf('"', nameAt) - nameAt).toStdString()] = part.mid(headEnd + 4);
            at = end + 2;
        }
        return parts;
    }

    Reply upload(const LoopbackServer::Request &request)
    {
        auto parts = formParts(request);
        const std::string rideId = parts["ride_id"].toStdString();
        const Step step = next("upload " + rideId);
        if (auto refused = refusal(step))
            return *refused;
        const QByteArray &file = parts["file"];
        const std::vector<std::uint8_t> fit(file.begin(), file.end());
        if (fit.size() < 14 || core::FitCRC::crc(fit) != 0)
            return Reply::json(422, R"({"title":"Unprocessable Entity"})");
        std::optional<std::string> plannedId;
        if (parts.contains("planned_id"))
            plannedId = parts["planned_id"].toStdString();
        const Upload stored = store(rideId, fit, plannedId);
        api::TrainerUploadOut answer;
        answer.activity.id = stored.activityId;
        answer.activity.source = "trainer";
        answer.planned_id = stored.plannedId;
        return finish(step, ok(answer));
    }

    Reply create(const LoopbackServer::Request &request)
    {
        const Step step = next("create");
        if (auto refused = refusal(step))
            return *refused;
        const auto body = core::json::decodeText<api::PlanSessionIn>(request.body.toStdString());
        api::PlanSession &session = add("ps-" + std::to_string(++created), body.date, body.description);
        session.name = body.name;
        session.sport = body.sport;
        session.structure = body.structure;
        session.duration_s = body.duration_s;
        return finish(step, ok(session));
    }

    Reply calendar(const LoopbackServer::Request &request)
    {
        const Step step = next("calendar");
        if (auto refused = refusal(step))
            return *refused;
        const QUrlQuery query(QString::fromUtf8(request.query()));
        const std::string from = query.queryItemValue("from").toStdString();
        const std::string to = query.queryItemValue("to").toStdString();
        api::PlanCalendar out;
        out.from = from;
        out.to = to;
        for (const auto &[id, session] : sessions) {
            if (session.date < from || session.date > to)
                continue;
            api::PlanCalendarPlanned planned;
            planned.id = id;
            planned.day = session.date;
            planned.editable = session.editable;
            out.planned.push_back(planned);
        }
        return finish(step, ok(out));
    }

    // A stored upload as the server lists its trainer rides.
    template <class Out>
    Out rideOut(const Upload &upload) const
    {
        Out out;
        out.id = upload.activityId;
        out.kind = "free";
        out.on = "2024-01-01";
        const auto start = starts.find(upload.rideId);
        out.start_time = start != starts.end() ? start->second
                         : upload.start.empty() ? "2024-01-01T07:00:00Z"
                                                : upload.start;
        out.duplicate_of = upload.duplicateOf;
        out.elapsed_s = 60;
        return out;
    }

    Reply rides() const
    {
        api::TrainerRidesOut out;
        for (auto at = uploads.rbegin(); at != uploads.rend(); ++at) // newest first
            out.items.push_back(rideOut<api::TrainerRideOut>(*at));
        return ok(out);
    }

    void routeRide(const Upload &upload)
    {
        m_server.route("GET", api("v1/trainer/rides/" + upload.activityId), [this, id = upload.activityId](const auto &) {
            const Step step = next("ride " + id);
            if (auto refused = refusal(step))
                return *refused;
            for (const auto &stored : uploads)
                if (stored.activityId == id) {
                    auto detail = rideOut<api::TrainerRideDetailOut>(stored);
                    detail.fit_url = "storage/rides/" + id + ".fit?token=t";
                    return finish(step, ok(detail));
                }
            return Reply::json(404, R"({"title":"Not Found"})");
        });
        m_server.route("GET", "/sb/storage/rides/" + QByteArray::fromStdString(upload.activityId) + ".fit",
                       [this, id = upload.activityId](const auto &) {
                           for (const auto &stored : uploads)
                               if (stored.activityId == id)
                                   return Reply::bytes(200, QByteArray(reinterpret_cast<const char *>(stored.fit.data()),
                                                                       static_cast<qsizetype>(stored.fit.size())));
                           return Reply::json(404, R"({"title":"Not Found"})");
                       });
    }

    void routeSession(const std::string &id)
    {
        const QByteArray path = api("v1/planning/sessions/" + id);
        m_server.route("GET", path, [this, id](const auto &) {
            const Step step = next("session " + id);
            if (step.kind == Step::Kind::refuse)
                return Reply::json(step.status, step.body);
            const auto found = sessions.find(id);
            return found == sessions.end() ? Reply::json(404, R"({"title":"Not Found"})") : finish(step, ok(found->second));
        });
        m_server.route("PATCH", path, [this, id](const LoopbackServer::Request &r) {
            const Step step = next("patch " + id);
            if (auto refused = refusal(step))
                return *refused;
            const auto found = sessions.find(id);
            if (found == sessions.end())
                return Reply::json(404, R"({"title":"Not Found"})");
            const auto patch = core::json::decodeText<api::PlanSessionPatch>(r.body.toStdString());
            if (patch.description)
                found->second.description = patch.description;
            if (patch.name)
                found->second.name = patch.name;
            return finish(step, ok(found->second));
        });
        m_server.route("DELETE", path, [this, id](const auto &) {
            const Step step = next("delete " + id);
            if (auto refused = refusal(step))
                return *refused;
            if (sessions.erase(id) == 0)
                return Reply::json(404, R"({"title":"Not Found"})");
            deleted.push_back(id);
            return finish(step, Reply::json(204, {}));
        });
    }

    LoopbackServer &m_server;
};

} // namespace taldo::sync::testing
