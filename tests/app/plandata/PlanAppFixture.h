#pragma once

// An app model over a real partition holding the plan fixture of March 2024
// (tests/fixtures/plan), today 2024-03-13 at 11:00 in Madrid, the platform a
// scripted loopback server and the network fed by the test.

#include "support/TestPaths.h"
#include "app/models/AppFixture.h"
#include "app/plan/PlanFixtures.h"

#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/ThresholdsOut.h"
#include "core/program/TrainerProgram.h"
#include "store/OutboxRepository.h"
#include "support/LogCapture.h"

#include <QFile>

#include <string>

namespace taldo::app::test {

inline const char *kMarchCalendar = "calendar.2024-02-26.2024-04-07";
inline const char *kUmbralSession = "planned.session.p-umbral";
inline const char *kUmbralProgram = "program.p-umbral.250";

template <class T>
T fixture(const char *name)
{
    QFile file(taldo::test::qFixturePath(std::string("plan/") + name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return core::json::decodeText<T>(file.readAll().toStdString());
}

template <class T>
Reply okJson(const T &value)
{
    return Reply::json(200, QByteArray::fromStdString(core::json::encodeText(value)));
}

template <class A>
auto await(A &&awaitable)
{
    return runtime::syncWait(std::forward<A>(awaitable));
}

class PlanAppFixture : public AppFixture {
protected:
    PlanAppFixture() : zone("Europe/Madrid") { clock->setWall(at("2024-03-13T10:00:00Z")); }

    // The guest's partition, open; the server is never asked.
    AppModel &guest()
    {
        AppModel &app = started();
        runtime::syncWait(app.continueAsGuest());
        return app;
    }

    // The athlete "u-1" signed in, its partition open and its first pull
    // over (the platform answers nothing it is not told to).
    AppModel &athlete()
    {
        signedInBefore();
        AppModel &app = started();
        taldo::test::pumpUntil([&] { return logged("identity pull failed"); });
        return app;
    }

    bool logged(const std::string &start) const
    {
        for (const auto &line : log.messages("app"))
            if (line.starts_with(start))
                return true;
        return false;
    }

    // The fixture's rows: the March calendar, the full threshold session,
    // its program at 250 W and the thresholds.
    void seed(AppModel &app)
    {
        const auto &cache = *app.cache();
        await(cache.put(kMarchCalendar, fixture<api::PlanCalendar>("calendar-march-2024.json")));
        await(cache.put(kUmbralSession, fixture<api::PlanSession>("session-umbral.json")));
        await(cache.put(kUmbralProgram, fixture<core::TrainerProgram>("program-umbral-250.json")));
        await(cache.put("thresholds", fixture<api::ThresholdsOut>("thresholds.json")));
    }

    template <class T>
    std::optional<store::CacheEntry<T>> cached(AppModel &app, const std::string &key)
    {
        return await(app.cache()->get<T>(key));
    }

    std::vector<store::OutboxItem> outbox(AppModel &app) { return await(app.outbox()->all()); }

    void setOnline(AppModel &app, bool online)
    {
        network->send(online);
        taldo::test::pumpUntil([&] { return app.reachability().isOnline() == online; });
    }

    LocalZone zone;
    taldo::test::LogCapture log;
};

} // namespace taldo::app::test
