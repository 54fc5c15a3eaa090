/*
 * Prepares the edit form of a planned session and turns the edited form into a patch. start() and
 * patch() both rely on startingName() and split(), so an untouched field compares equal to what
 * the form opened with and stays out of the patch. Callers must give both the same item and
 * session.
 */
#include "app/screens/plan/EditPlannedSheet.h"

#include "core/plan/PlanHelpers.h"
#include "core/support/Text.h"

#include <QLocale>

#include <vector>

namespace taldo::app {
namespace {

namespace text = core::text;
using core::PlanHelpers::metabolicMarker;

// Splits at each newline and keeps empty lines: "a\n\nb" gives three entries and empty text gives
// one. The views point into the argument, which must outlive them.
std::vector<std::string_view> lines(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('\n', start);
        out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

// A name on the session wins over the one on the calendar entry; with neither the form starts
// empty.
std::string startingName(const api::PlanCalendarPlanned &item, const std::optional<api::PlanSession> &session)
{
    if (session && session->name)
        return *session->name;
    return item.name.value_or("");
}

} // namespace

EditPlannedSheet::Split EditPlannedSheet::split(const std::optional<std::string> &description)
{
    Split out;
    std::string kept;
    bool first = true;
    // A named copy, because the line views refer to its characters throughout the loop.
    const std::string whole = description.value_or("");
    for (const auto line : lines(whole)) {
        // Spaces around the marker are ignored, and repeated marker lines collapse into one. Notes
        // "A", marker, "B" become "A\nB".
        if (text::trimmedSpaces(line) == metabolicMarker) {
            out.marker = std::string(metabolicMarker);
            continue;
        }
        if (!first)
            kept += '\n';
        kept += line;
        first = false;
    }
    out.editable = std::string(text::trimmed(kept));
    return out;
}

std::optional<QDate> EditPlannedSheet::date(std::string_view iso)
{
    // The C locale keeps parsing independent of the user's language settings.
    const QDate d = QLocale::c().toDate(QString::fromUtf8(iso.data(), static_cast<qsizetype>(iso.size())),
                                        QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional(d) : std::nullopt;
}

EditPlannedSheet::Form EditPlannedSheet::start(const api::PlanCalendarPlanned &item,
                                               const std::optional<api::PlanSession> &session, std::string_view today)
{
    const auto day = date(item.day);
    return {startingName(item, session),
            day ? QLocale::c().toString(*day, QStringLiteral("yyyy-MM-dd")).toStdString() : std::string(today),
            split(session ? session->description : std::nullopt).editable, item.key};
}

api::PlanSessionPatch EditPlannedSheet::patch(const api::PlanCalendarPlanned &item,
                                              const std::optional<api::PlanSession> &session, const Form &edited,
                                              std::string_view pickerStart)
{
    api::PlanSessionPatch out;
    if (edited.day != item.day && edited.day != pickerStart)
        out.date = edited.day;

    const Split parts = split(session ? session->description : std::nullopt);
    // Compared with the trimmed notes the form showed, so a save without edits doesn't rewrite the
    // description just to drop outer whitespace.
    if (edited.notes != parts.editable) {
        if (!parts.marker)
            out.description = edited.notes;
        else if (edited.notes.empty())
            out.description = *parts.marker;
        else
            out.description = edited.notes + "\n" + *parts.marker;
    }

    if (edited.key != item.key)
        out.key = edited.key;

    // A cleared name is not sent, so the session keeps the one it had.
    if (edited.name != startingName(item, session) && !edited.name.empty())
        out.name = edited.name;
    return out;
}

bool EditPlannedSheet::isEmpty(const api::PlanSessionPatch &patch) { return patch == api::PlanSessionPatch{}; }

} // namespace taldo::app
