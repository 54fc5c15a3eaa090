/*
 * Turns the evaluation of a test ride, and later its registration, into the chips, rows and lines
 * of the test card. While no evaluation exists the waiting text stands in; a valid one offers the
 * registration, and once a registration result exists the offer goes away and the version lines
 * can be built. The row builders take an evaluation by reference, so the caller has to check that
 * there is one first.
 */
#include "app/screens/results/TestResultView.h"

#include "app/screens/results/ResultFigures.h"
#include "core/plan/PlanHelpers.h"
#include "design/Format.h"

#include <QString>

namespace taldo::app {

std::vector<ChipText> TestResultView::chips(const std::optional<api::CalibEvaluationOut> &evaluation)
{
    // No evaluation gives no chips at all, so a pending result isn't mistaken for an invalid one.
    std::vector<ChipText> out;
    if (!evaluation)
        return out;
    out.push_back(evaluation->valid ? ChipText{"Válido", design::ChipTone::good}
                                    : ChipText{"No válido", design::ChipTone::bad});
    // Confidence arrives as a fraction: 0.85 is passed to the formatter as 85.
    if (evaluation->confidence)
        out.push_back({"Confianza " + design::Format::pct(*evaluation->confidence * 100, 0), design::ChipTone::neutral});
    return out;
}

std::vector<TestResultView::ResultRow> TestResultView::resultRows(const api::CalibEvaluationOut &evaluation)
{
    std::vector<ResultRow> out;
    // A result without a threshold in force still gets its line, reading "vigente: —".
    for (const auto &result : evaluation.results)
        out.push_back({result.label, result.formatted, "vigente: " + result.in_force_formatted.value_or("—")});
    return out;
}

std::vector<TestResultView::IssueLine> TestResultView::issueLines(const api::CalibEvaluationOut &evaluation)
{
    std::vector<IssueLine> out;
    // Only the exact severity "error" raises the alert; any other value is shown as a plain line.
    for (const auto &issue : evaluation.issues)
        out.push_back({issue.message, issue.severity == "error"});
    return out;
}

std::vector<TestResultView::SegmentRow> TestResultView::segmentRows(const api::CalibEvaluationOut &evaluation)
{
    std::vector<SegmentRow> out;
    for (const auto &segment : evaluation.segments) {
        std::optional<std::string> hr;
        // A missing heart rate leaves the field empty so the view can omit it, whereas a missing
        // segment value keeps its place as a dash followed by the unit.
        if (segment.avg_hr)
            hr = figures::orDash(figures::whole(segment.avg_hr)) + " ppm";
        out.push_back({segment.label,
                       figures::orDash(figures::whole(segment.value)) + " " + segment.unit + " · " +
                           design::Format::clock(segment.duration_s),
                       hr});
    }
    return out;
}

std::vector<std::string> TestResultView::versionLines(const api::CalibRegisteredOut &registered)
{
    std::vector<std::string> out;
    // The detour through QString gives Unicode-aware upper case, which a byte-by-byte conversion
    // of UTF-8 would not: "ftp" becomes "FTP".
    for (const auto &version : registered.versions)
        out.push_back("Nuevo " + QString::fromStdString(version.metric).toUpper().toStdString() + ": " +
                      figures::orDash(figures::whole(version.value)) + " " + version.unit + ", desde " +
                      core::PlanHelpers::shortDate(version.effective_from) + " (" + version.origin + ")");
    return out;
}

bool TestResultView::registerShown(const std::optional<api::CalibEvaluationOut> &evaluation,
                                   const std::optional<api::CalibRegisteredOut> &registered)
{
    // The mere presence of a registration result withdraws the offer, whatever versions it lists.
    return evaluation && evaluation->valid && !registered;
}

bool TestResultView::commandEnabled(bool busy, bool online, bool signedOut) { return !busy && online && !signedOut; }

std::string TestResultView::waitingText(bool online, bool signedOut)
{
    // Needs the same network and account as a command, but ignores whether one is running.
    return online && !signedOut ? "Evaluando…" : "La evaluación llega al conectarte: sin conexión.";
}

std::vector<std::string> TestResultView::problems(const std::map<std::string, std::string> &remoteProblems)
{
    return figures::problems(remoteProblems, {"evaluation", "register"});
}

} // namespace taldo::app
