/*
 * Sets up a loopback platform for the pull tests, along with small builders for the models it
 * answers with. The constructor registers one route per resource, and a test then changes the
 * fixture's fields or registers a route again before it pulls. Answers built in a handler follow
 * later changes to those fields, while those passed as a finished reply stay as they were at
 * construction. The pull worker, the routes and the test share the server, cache, settings and
 * clock of the base fixture.
 */
#pragma once

#include "api/models/CalibProtocolsOut.h"
#include "api/models/Me.h"
#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerRidesOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "core/program/TrainerProgram.h"
#include "sync/PullWorker.h"
#include "sync/SyncFixture.h"

#include <QUrlQuery>

#include <map>

namespace taldo::sync::testing {

// Without a value the entry is still listed but has no in_force, which is how a metric with no
// current threshold looks.
inline api::ThresholdEntry threshold(std::string metric, std::string discipline, std::optional<double> value)
{
    api::ThresholdEntry entry;
    entry.metric = std::move(metric);
    entry.discipline = std::move(discipline);
    if (value) {
        api::ThresholdValue v;
        v.value = *value;
        v.unit = "W";
        v.origin = "test";
        v.effective_from = "2024-01-01";
        entry.in_force = v;
    }
    return entry;
}

inline api::ThresholdsOut thresholds(std::vector<api::ThresholdEntry> items)
{
    api::ThresholdsOut out;
    out.at = "2024-01-01";
    out.items = std::move(items);
    return out;
}

// The date equals the day the fixture's session list gives as today. Pass false for a session that
// should get no program.
inline api::TrainerSessionOut session(std::string id, bool structured = true)
{
    api::TrainerSessionOut s;
    s.id = std::move(id);
    s.date = "2024-01-01";
    // Uses s.id because id has been moved from by now.
    s.name = "Umbral " + s.id;
    s.source = "plan";
    s.structured = structured;
    return s;
}

inline api::CalibProtocolOut protocol(std::string id, std::string discipline)
{
    api::CalibProtocolOut p;
    p.id = std::move(id);
    p.discipline = std::move(discipline);
    p.name = "Test " + p.id;
    return p;
}

inline core::TrainerProgram program(std::string title)
{
    core::TrainerProgram p;
    p.kind = "planned";
    p.title = std::move(title);
    p.on = "2024-01-01";
    p.power_zones_model = "manual";
    p.hr_zones_model = "manual";
    return p;
}

// A platform that answers every pull request: identity with an FTP of 250,
// the sessions s1, s2 (structured) and s3, the protocols p1 (bike) and p2
// (run), a metabolic profile, a calendar of `calendarDays` days, a road and
// no rides. Program requests are answered from their query.
class PullFixture : public SyncFixture {
protected:
    // Has the rides table and folder, so its pulls include the rides step. The athlete id matches
    // the one v1/me answers; tests that need a worker without these build their own.
    PullWorker worker{client, cache, library, settings, auth.get(), clock, rides, ridesDirectory, "ath-1"};
    api::TrainerSessionsOut sessions{{session("s1"), session("s2"), session("s3", false)}, "2024-01-01"};
    api::CalibProtocolsOut protocols{{protocol("p1", "bike"), protocol("p2", "run")}};
    // Matches the range pullAll() asks for; the handler does not look at the dates in the request.
    std::size_t calendarDays = 42;
    // The road request carries neither id, so a fault for it goes under the empty string.
    std::map<std::string, Reply> programFaults; // by planned or protocol id

    PullFixture()
    {
        api::Me me;
        me.athlete_id = "ath-1";
        me.role = "athlete";
        server.route("GET", api("v1/me"), ok(me));
        server.route("GET", api("v1/profile"), ok(api::ProfileOut{}));
        server.route("GET", api("v1/profile/zones"), ok(api::ProfileZonesOut{}));
        setFTP(250);
        // Reads the field at each request, so a test can change the sessions between two pulls.
        server.route("GET", api("v1/trainer/sessions"), [this](const auto &) { return ok(sessions); });
        server.route("GET", api("v1/trainer/program"), [this](const LoopbackServer::Request &r) { return answerProgram(r); });
        server.route("GET", api("v1/calibration/protocols"), [this](const auto &) { return ok(protocols); });
        server.route("GET", api("v1/metabolic"), ok(api::MetabolicOut{}));
        server.route("GET", api("v1/planning/calendar"), [this](const auto &) {
            api::PlanCalendar calendar;
            calendar.days.resize(calendarDays);
            return ok(calendar);
        });
        server.route("GET", api("v1/trainer/rides"), ok(api::TrainerRidesOut{}));
    }

    // Registers the route anew, so a test can call it again between pulls to change the FTP. The
    // value also ends up in the cache keys: 250 gives program.s1.250.
    void setFTP(std::optional<double> ftp)
    {
        server.route("GET", api("v1/thresholds"), ok(thresholds({threshold("ftp", "bike", ftp)})));
    }

    // The queries of the program requests, in order.
    std::vector<std::string> programQueries() const
    {
        // Includes repeated requests, so the size tells how many programs were asked for since the
        // test began.
        std::vector<std::string> out;
        for (const auto &r : server.requests())
            if (r.method == "GET" && r.path() == api("v1/trainer/program"))
                out.push_back(r.query().toStdString());
        return out;
    }

    // Both ends count: 31 days of January and 11 of February make 42.
    PullResult pullAll() { return await(worker.pullAll("2024-01-01", "2024-02-11")); }

private:
    // Tells the three kinds of request apart by the query: planned_id is taken if present, then
    // protocol_id, and with neither the id is empty and the road is meant. For planned_id=s1 the
    // title is "program s1".
    Reply answerProgram(const LoopbackServer::Request &request)
    {
        const QUrlQuery query(QString::fromUtf8(request.query()));
        const std::string id = (query.hasQueryItem("planned_id") ? query.queryItemValue("planned_id")
                                                                  : query.queryItemValue("protocol_id"))
                                   .toStdString();
        // Checked before the normal answer is built, so one program can fail while the others in
        // the same pull succeed.
        if (const auto fault = programFaults.find(id); fault != programFaults.end())
            return fault->second;
        core::TrainerProgram p = program(id.empty() ? "road" : "program " + id);
        if (id.empty())
            p.road_missing = "weight";
        return ok(p);
    }
};

} // namespace taldo::sync::testing
