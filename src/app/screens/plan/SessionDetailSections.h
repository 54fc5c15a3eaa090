#pragma once

#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanSession.h"
#include "core/plan/PlanHelpers.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibraryWorkout.h"
#include "core/structure/LocalStructure.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace taldo::app {

// The rules of the planned-session detail pane: what each section shows
// from the calendar entry, the full session, the downloaded program and the
// decoded structure, when the actions are enabled, and the records the
// actions build. Pure.
class SessionDetailSections {
public:
    SessionDetailSections() = delete;

    // The session's name, else the entry's, else "Sesión".
    static std::string title(const api::PlanCalendarPlanned &item, const std::optional<api::PlanSession> &session);
    // "Plan: " and the plan's name, when the entry has one.
    static std::optional<std::string> planLine(const api::PlanCalendarPlanned &item);
    // Whether the program can be ridden without a connection: it is loaded,
    // or cached under the key of the current FTP.
    static bool availableOffline(const api::PlanCalendarPlanned &item, const std::set<std::string> &cachedPrograms,
                                 std::optional<double> ftp, bool programLoaded);

    // The block chart, or the note shown instead (or neither while loading).
    struct Blocks {
        std::optional<std::vector<core::WorkoutBlock>> chart;
        std::optional<std::string> note;
        friend bool operator==(const Blocks &, const Blocks &) = default;
    };
    static Blocks blocks(const api::PlanCalendarPlanned &item, const std::optional<core::LocalStructure> &structure,
                         const std::optional<core::TrainerProgram> &program, std::optional<double> planFtp,
                         bool loading);

    // The three estimate tiles' values ("Duración", "TSS", "IF"); none shows "—".
    struct Estimate {
        std::optional<std::string> duration;
        std::optional<std::string> tss;
        std::optional<std::string> intensity;
        std::vector<std::string> lines;
        std::vector<std::string> missing;  // "Falta " + text
        friend bool operator==(const Estimate &, const Estimate &) = default;
    };
    static Estimate estimate(const api::PlanCalendarPlanned &item, const std::optional<api::PlanSession> &session,
                             const std::optional<core::TrainerProgram> &program);

    struct ThresholdRow {
        std::string metric;  // upper-cased
        std::string value;   // "250 W"
        std::string detail;  // "manual · lun 4 mar", or "... · solo esta sesión"
        friend bool operator==(const ThresholdRow &, const ThresholdRow &) = default;
    };
    // The program's thresholds when it has any, else the estimate's.
    static std::vector<ThresholdRow> thresholds(const std::optional<api::PlanSession> &session,
                                                const std::optional<core::TrainerProgram> &program);
    // "Umbral faltante: FTP." when no threshold row shows and the program lacks one.
    static std::optional<std::string> missingThreshold(const std::optional<api::PlanSession> &session,
                                                       const std::optional<core::TrainerProgram> &program);
    // The description trimmed, when not empty.
    static std::optional<std::string> notes(const std::optional<api::PlanSession> &session);

    struct StepRow {
        std::int64_t index = 0;
        std::string title;
        std::string label;
        friend bool operator==(const StepRow &, const StepRow &) = default;
    };
    static std::vector<StepRow> steps(const std::optional<core::TrainerProgram> &program);

    static bool trainEnabled(const api::PlanCalendarPlanned &item, bool busy, bool programLoaded, bool online,
                             bool signedOut);
    static bool saveEnabled(const std::optional<core::LocalStructure> &structure, bool libraryOpen);

    // The session's structure read as a local one: unchanged (`current`)
    // without a non-empty structure, none when it does not read.
    static std::optional<core::LocalStructure> decodeStructure(const std::optional<api::PlanSession> &session,
                                                               const std::optional<core::LocalStructure> &current);

    // The program of a session without structure: a free ride on `today`.
    static core::TrainerProgram freeRide(const std::string &today);
    // The library copy of the session's structure.
    static core::LibraryWorkout libraryCopy(const api::PlanCalendarPlanned &item,
                                            const std::optional<api::PlanSession> &session,
                                            const core::LocalStructure &structure, core::Uuid id, core::Instant now);

    static constexpr const char *missingStructure = "Estructura faltante: sin conexión y sin copia en caché.";
    static constexpr const char *noStructure = "Sesión sin estructura.";
};

} // namespace taldo::app
