#pragma once

#include "api/models/MetabolicProfileOut.h"
#include "api/models/PlanWeek.h"
#include "api/models/TrainerSessionOut.h"
#include "app/models/HomeModel.h"
#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"
#include "app/support/WorkoutLaunch.h"
#include "core/program/TrainerProgram.h"
#include "core/support/Instant.h"
#include "store/RideRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The rules of the home screen: the header, the today card (planned and
// done bodies, free ride), and the week, sync, devices and metabolic cards.
class HomeView {
public:
    HomeView() = delete;

    // "Hola, " and the name's first word; "Hola" without a name.
    static std::string greeting(const std::optional<std::string> &name);
    // The short date of today, its first letter in capitals.
    static std::string dateLine(const std::string &today);
    // "Sin cuenta" before "Sin conexión"; none online with an account.
    static std::optional<ChipText> headerChip(bool signedOut, bool online);

    // ---- today card ----
    static std::string todayLabel(const std::optional<api::TrainerSessionOut> &session, const std::string &today);
    static std::optional<ChipText> freshnessChip(const std::optional<core::Instant> &fetchedAt, core::Instant now);
    static std::string noSessionText(bool sessionsCached);
    static std::string title(const api::TrainerSessionOut &session);
    static std::vector<ChipText> plannedChips(const api::TrainerSessionOut &session, const std::string &today,
                                              bool hasProgram, bool programMissing);
    static std::vector<StatTileText> plannedTiles(const api::TrainerSessionOut &session,
                                                  const std::optional<core::TrainerProgram> &program);
    // The line under the tiles without a program; none with one.
    static std::optional<std::string> programNote(bool hasProgram, bool programMissing);
    static bool openEnabled(bool busy, bool programMissing);

    enum class Body { none, planned, done };
    // What the today card shows of its body: the invitation without a
    // session; with one, its title, chips, tiles and buttons, and then for a
    // session still to ride "Abrir en revavez" and the block chart of its
    // program (the program note in its place without one), for a session
    // done "Ver resultados" when it was ridden here.
    struct TodayParts {
        bool invitation = false;
        bool session = false;
        bool open = false;
        bool blocks = false;
        bool programNote = false;
        bool results = false;
        friend bool operator==(const TodayParts &, const TodayParts &) = default;
    };
    static TodayParts todayParts(Body body, bool hasProgram, bool riddenHere);
    static std::vector<ChipText> doneChips(const api::TrainerSessionOut &session, const std::optional<ChipText> &upload);
    static std::vector<StatTileText> doneTiles(const api::TrainerSessionOut &session,
                                               const std::optional<store::RideSummary> &summary);
    // A ride without steps on `today`, every live rule at its default.
    static WorkoutLaunch freeRide(const std::string &today);

    // ---- week card ----
    // The percentage shown (TSS first, else duration) and its chip text.
    static std::optional<double> weekPct(const api::PlanWeek &week);
    static std::string weekChip(const std::optional<api::PlanWeek> &week);
    static std::string sessionsLine(const api::PlanWeek &week);
    static std::optional<std::string> tssLine(const api::PlanWeek &week);

    // ---- sync card ----
    static std::string lastPullText(const std::optional<core::Instant> &lastPull, core::Instant now);

    // ---- devices card ----
    struct DeviceRow {
        std::string id;
        std::string name;
        std::string slot;
        std::optional<std::int64_t> battery;
        ChipText chip;
        friend bool operator==(const DeviceRow &, const DeviceRow &) = default;
    };
    static DeviceRow deviceRow(const HomeDevice &device);

    // ---- metabolic card ----
    static std::string metabolicChip(const api::MetabolicProfileOut &profile);
    static std::vector<StatTileText> metabolicTiles(const api::MetabolicProfileOut &profile);
    static std::string metabolicEmpty(const std::optional<std::string> &note);
};

} // namespace taldo::app
