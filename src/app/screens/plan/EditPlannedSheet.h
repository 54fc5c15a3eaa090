#pragma once

#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionPatch.h"

#include <QDate>

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The rules of the planned-session edit form: what it starts with and the
// patch it hands back, which holds only what the athlete changed. The
// metabolic-visit marker line never shows among the notes; changed notes
// carry it again at their end.
class EditPlannedSheet {
public:
    EditPlannedSheet() = delete;

    struct Split {
        std::string editable;
        std::optional<std::string> marker;
        friend bool operator==(const Split &, const Split &) = default;
    };

    // What the form holds. `day` is the picked day, "yyyy-MM-dd".
    struct Form {
        std::string name;
        std::string day;
        std::string notes;
        bool key = false;
        friend bool operator==(const Form &, const Form &) = default;
    };

    // The description without its marker lines (trimmed) and the marker.
    static Split split(const std::optional<std::string> &description);

    // The day an ISO text names, or nothing when it does not read.
    static std::optional<QDate> date(std::string_view iso);

    // The form as it opens; a day that does not read starts on `today`.
    static Form start(const api::PlanCalendarPlanned &item, const std::optional<api::PlanSession> &session,
                      std::string_view today);

    // The changed fields of `edited`. The day counts as changed only when it
    // differs both from the entry's day and from the day the picker opened
    // on, so an entry whose day does not read is not moved by a mere save.
    static api::PlanSessionPatch patch(const api::PlanCalendarPlanned &item,
                                       const std::optional<api::PlanSession> &session, const Form &edited,
                                       std::string_view pickerStart);

    // Whether a patch sets nothing.
    static bool isEmpty(const api::PlanSessionPatch &patch);
};

} // namespace taldo::app
