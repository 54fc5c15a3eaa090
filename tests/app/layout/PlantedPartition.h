#pragma once

// The partition of a guest filled as a signed-in athlete's data fills it,
// with names and texts as long as real ones: the plan's calendar and a
// session with its program, the thresholds, the profile, today's session,
// the library's workouts beside the built-in ones, outbox items in every
// state, a remembered sensor out of reach and the test protocols. The
// layout guard looks at every screen over it; the churn guard changes the
// lists it fills.

#include "app/models/AppModel.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/ProfileOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerSessionOut.h"
#include "ble/RememberedDevices.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"
#include "runtime/ManualClock.h"
#include "store/CacheRepository.h"
#include "store/LibraryRepository.h"
#include "store/OutboxRepository.h"
#include "store/SettingsRepository.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace taldo::app::test {

namespace planted {

// Long texts as an athlete's data brings them.
inline const std::string athlete = "Maximiliano-Alejandro Fernández-Villaverde de los Ríos";
inline const QString keySession = QStringLiteral("Bloques de umbral progresivos con cadencia variable y sprints finales");
inline const QString easySession = QStringLiteral("Rodaje aeróbico suave de recuperación activa con cadencia libre");
inline const QString planName = QStringLiteral("Preparación de primavera para la marcha cicloturista de montaña");
inline const std::string workoutName = "Sweet spot de larga duración con cambios de ritmo y recuperaciones cortas";
inline const std::string workoutFolder = "Bloque de construcción de la temporada de carretera";
inline const std::string workoutDescription =
    "Tres bloques largos por debajo del umbral con cambios de ritmo cada cinco minutos; mantén la cadencia "
    "alta en las recuperaciones y bebe con regularidad durante toda la sesión.";
inline const std::string deviceName = "Sensor de cadencia inalámbrico del pedalier de carretera";
inline const std::string outboxError =
    "El servidor rechazó la actividad porque el archivo no contiene registros de potencia válidos para la "
    "sesión planificada de hoy; revísalo antes de volver a enviarlo.";

// A fixture of the plan folder, its texts replaced.
template <class T>
inline T planFixture(const char *name, const std::vector<std::pair<QString, QString>> &replacements = {})
{
    QFile file(taldo::test::qFixturePath(std::string("plan/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QString text = QString::fromUtf8(file.readAll());
    for (const auto &[from, to] : replacements)
        text.replace(from, to);
    return core::json::decodeText<T>(text.toStdString());
}

} // namespace planted

// The guest's partition filled with long names: the athlete's, the plan's
// sessions, the library's workouts and folders, the outbox's errors, a
// remembered sensor, the test protocols; `clock` stands on 2024-03-13, the
// day of the plan fixture's sessions. Returns the id of the athlete's first
// own workout.
inline QString plantLongNames(AppModel &app, const runtime::ManualClock &clock)
{
    using namespace planted;
    QString workoutId;
    const auto &cache = *app.cache();
    const std::vector<std::pair<QString, QString>> longer = {
        {QStringLiteral("Umbral 2x20"), keySession},
        {QStringLiteral("Rodaje suave"), easySession},
        {QStringLiteral("Base de primavera"), planName},
        {QStringLiteral("Calienta bien.\\nDos bloques al umbral."),
         QStringLiteral("Calienta bien durante quince minutos con dos aceleraciones cortas.\\nDos bloques "
                        "progresivos al umbral con la cadencia entre noventa y cien.")},
    };
    // As a signed-in athlete's calendar holds them: besides the fixture's
    // sessions of this week (one editable), one done this week and two
    // planned for the next.
    auto calendar = planFixture<api::PlanCalendar>("calendar-march-2024.json", longer);
    const auto plannedOf = [&](const std::string &id) {
        return *std::find_if(calendar.planned.begin(), calendar.planned.end(),
                             [&](const api::PlanCalendarPlanned &p) { return p.id == id; });
    };
    auto done = plannedOf("p-tp");
    done.id = "p-hecha";
    done.day = "2024-03-11";
    auto next = plannedOf("p-rodaje");
    next.id = "p-siguiente";
    next.day = "2024-03-19";
    auto nextKey = plannedOf("p-umbral");
    nextKey.id = "p-siguiente-clave";
    nextKey.day = "2024-03-21";
    calendar.planned.insert(calendar.planned.end(), {done, next, nextKey});
    runtime::syncWait(cache.put("calendar.2024-02-26.2024-04-07", calendar));
    runtime::syncWait(cache.put("planned.session.p-umbral", planFixture<api::PlanSession>("session-umbral.json", longer)));
    runtime::syncWait(cache.put("program.p-umbral.250", planFixture<core::TrainerProgram>("program-umbral-250.json")));
    runtime::syncWait(cache.put("thresholds", planFixture<api::ThresholdsOut>("thresholds.json")));
    api::ProfileOut profile;
    profile.name = athlete;
    runtime::syncWait(cache.put("profile", profile));
    api::TrainerSessionOut today;
    today.id = "p-umbral";
    today.date = "2024-03-13";
    today.name = keySession.toStdString();
    today.source = "taldo";
    today.structured = true;
    today.key = true;
    today.duration_s = 3600;
    today.target_tss = 72.5;
    api::TrainerSessionsOut sessions;
    sessions.items = {today};
    runtime::syncWait(cache.put("trainer.sessions", sessions));

    // The built-in workouts beside the athlete's own.
    for (auto &builtIn : core::LibrarySeeds::workouts(clock.wall()))
        runtime::syncWait(app.library()->save(std::move(builtIn)));
    for (int i = 0; i < 3; ++i) {
        core::LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = i == 0 ? workoutName : workoutName + " " + std::to_string(i + 1);
        w.description = workoutDescription;
        w.sport = "cycling";
        w.folder = i < 2 ? std::optional(workoutFolder) : std::optional<std::string>("Recuperación y técnica de pedaleo");
        w.tags = {"umbral", "sweet spot", "cadencia alta", "temporada de carretera"};
        w.revision = 1;
        w.structure = core::WorkoutText::parse(
            "15' 55% -- Calentamiento progresivo con cadencia alta\n3x (\n12' 90% @90-100rpm -- Bloque de "
            "sweet spot sostenido\n4' 55% -- Recuperación activa\n)\n10' 50% -- Vuelta a la calma");
        runtime::syncWait(app.library()->save(w));
        if (i == 0)
            workoutId = QString::fromStdString(w.id.toString());
    }

    // The outbox keeps an item's last error only from its first failure on.
    const auto now = clock.wall();
    const store::OutboxItem items[] = {
        {core::Uuid::random(), store::OutboxKind::uploadRide, {}, 4, std::nullopt, outboxError,
         store::OutboxState::failed, now - 7200.0},
        {core::Uuid::random(), store::OutboxKind::createPlanned, {}, 2, std::nullopt, outboxError,
         store::OutboxState::blocked, now - 3600.0},
        {core::Uuid::random(), store::OutboxKind::patchPlanned, {}, 0, std::nullopt, std::nullopt,
         store::OutboxState::pending, now - 60.0},
        {core::Uuid::random(), store::OutboxKind::deletePlanned, {}, 1, std::nullopt, std::nullopt,
         store::OutboxState::done, now - 86400.0},
    };
    for (const auto &item : items) {
        runtime::syncWait(app.outbox()->enqueue(item));
        runtime::syncWait(app.outbox()->update(item));
    }

    // A sensor out of reach with its factory's long name, in a slot the
    // simulated devices leave free (the home screen lists it).
    ble::RememberedDevice cadence;
    cadence.id = core::Uuid::random();
    cadence.name = deviceName;
    cadence.slot = ble::SensorSlot(ble::SensorKind::cadence, 1);
    cadence.lastSeen = now - 86400.0;
    runtime::syncWait(app.settings()->set("devices.remembered", std::vector{cadence}));

    api::CalibProtocolsOut protocols;
    for (const auto &[id, name] : {std::pair{"ramp", "Test de rampa incremental hasta el agotamiento"},
                                   std::pair{"cp", "Potencia crítica con dos esfuerzos máximos de 3 y 12 minutos"}}) {
        api::CalibProtocolOut p;
        p.id = id;
        p.name = name;
        p.discipline = "bike";
        p.sport = "cycling";
        p.duration_label = "25 min";
        p.confidence = 0.8;
        p.metrics = {"ftp", "cp", "w_prime", "map"};
        p.measures = "Mide tu potencia umbral funcional y la capacidad anaeróbica a partir de un protocolo guiado.";
        protocols.items.push_back(p);
    }
    runtime::syncWait(cache.put("protocols", protocols));
    return workoutId;
}

} // namespace taldo::app::test
