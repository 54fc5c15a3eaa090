/*
 * Checks how TestResultView turns the evaluation of a calibration test into chips, rows and lines,
 * and when it offers to register the result. The tests fill the API structures by hand and compare
 * the display values, so no request is made. The evaluation decides what is listed, while a
 * registration, once present, adds its version lines and withdraws the register command. The last
 * test covers problemText, which picks the words for a failed request.
 */
#include "app/screens/results/TestResultView.h"

#include "app/support/ProblemText.h"
#include "core/plan/PlanHelpers.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

api::CalibEvaluationOut evaluation(bool valid, std::optional<double> confidence)
{
    api::CalibEvaluationOut e;
    e.valid = valid;
    e.confidence = confidence;
    return e;
}

TEST(TestResultView, Chips)
{
    // No evaluation gives no chips at all, which differs from an invalid one. The confidence chip
    // appears only when a confidence exists: 0.75 becomes 75, with a narrow no-break space before
    // the percent sign.
    EXPECT_TRUE(TestResultView::chips(std::nullopt).empty());
    EXPECT_EQ(TestResultView::chips(evaluation(false, std::nullopt)),
              (std::vector<ChipText>{{"No válido", ChipTone::bad}}));
    EXPECT_EQ(TestResultView::chips(evaluation(true, 0.75)),
              (std::vector<ChipText>{{"Válido", ChipTone::good}, {"Confianza 75\u202F%", ChipTone::neutral}}));
}

TEST(TestResultView, ResultsIssuesAndSegments)
{
    auto e = evaluation(true, 0.9);
    api::CalibResultOut found;
    found.label = "FTP";
    found.formatted = "287 W";
    // The list holds a copy, so setting the value in force on found afterwards changes only the
    // second entry. The first one shows a dash for it.
    e.results = {found};
    found.in_force_formatted = "270 W";
    e.results.push_back(found);
    api::CalibIssueOut issue;
    issue.message = "Cadencia irregular";
    issue.severity = "error";
    e.issues = {issue};
    // Severity is matched exactly: "error" marks the line as an error and "Error" does not.
    issue.severity = "Error";
    e.issues.push_back(issue);
    api::CalibSegmentOut segment;
    segment.label = "Bloque 20'";
    // 287.5 rounds up to 288 and 1200 s reads 20:00. Heart rate is optional: the first segment has
    // none and gets no text, the second rounds 162.5 to 163.
    segment.value = 287.5;
    segment.unit = "W";
    segment.duration_s = 1200;
    e.segments = {segment};
    segment.avg_hr = 162.5;
    e.segments.push_back(segment);

    EXPECT_EQ(TestResultView::resultRows(e), (std::vector<TestResultView::ResultRow>{
                                                 {"FTP", "287 W", "vigente: —"}, {"FTP", "287 W", "vigente: 270 W"}}));
    EXPECT_EQ(TestResultView::issueLines(e), (std::vector<TestResultView::IssueLine>{
                                                 {"Cadencia irregular", true}, {"Cadencia irregular", false}}));
    EXPECT_EQ(TestResultView::segmentRows(e),
              (std::vector<TestResultView::SegmentRow>{{"Bloque 20'", "288 W · 20:00", std::nullopt},
                                                       {"Bloque 20'", "288 W · 20:00", "163 ppm"}}));
}

TEST(TestResultView, RegistrationArea)
{
    api::CalibRegisteredOut registered;
    // A registration without versions gives no lines.
    EXPECT_TRUE(TestResultView::versionLines(registered).empty());
    api::ThresholdVersionOut version;
    version.id = "v1";
    version.metric = "ftp";
    version.value = 287.5;
    version.unit = "W";
    version.effective_from = "2024-03-04";
    version.origin = "test";
    registered.versions = {version};
    // The metric "ftp" is shown in capitals, the value is rounded, and the origin goes in brackets
    // as it came. The date is built with the same helper as the view, so this test does not fix
    // its format.
    EXPECT_EQ(TestResultView::versionLines(registered),
              std::vector<std::string>{"Nuevo FTP: 288 W, desde " + core::PlanHelpers::shortDate("2024-03-04") +
                                       " (test)"});

    // Registering needs a valid evaluation and no earlier registration. Each of the following
    // calls breaks one of these conditions, or leaves the evaluation out.
    EXPECT_TRUE(TestResultView::registerShown(evaluation(true, std::nullopt), std::nullopt));
    EXPECT_FALSE(TestResultView::registerShown(evaluation(false, std::nullopt), std::nullopt));
    EXPECT_FALSE(TestResultView::registerShown(evaluation(true, std::nullopt), registered));
    EXPECT_FALSE(TestResultView::registerShown(std::nullopt, std::nullopt));

    // One combination enables the command. Each later call flips a single argument, so each of the
    // three can disable it alone.
    EXPECT_TRUE(TestResultView::commandEnabled(false, true, false));
    EXPECT_FALSE(TestResultView::commandEnabled(true, true, false));
    EXPECT_FALSE(TestResultView::commandEnabled(false, false, false));
    EXPECT_FALSE(TestResultView::commandEnabled(false, true, true));

    // The evaluating text needs the first flag set and the second clear. When both are set, the
    // offline text wins.
    EXPECT_EQ(TestResultView::waitingText(true, false), "Evaluando…");
    EXPECT_EQ(TestResultView::waitingText(false, false), "La evaluación llega al conectarte: sin conexión.");
    EXPECT_EQ(TestResultView::waitingText(true, true), "La evaluación llega al conectarte: sin conexión.");
}

TEST(TestResultView, ProblemsInCallOrder)
{
    // The evaluation problem comes before the register one, and the "fuel" key is left out because
    // it is not one this view reports.
    const std::map<std::string, std::string> problems{
        {"register", "Sin conexión. Inténtalo de nuevo."}, {"evaluation", "No encontrada"}, {"fuel", "x"}};
    EXPECT_EQ(TestResultView::problems(problems),
              (std::vector<std::string>{"No encontrada", "Sin conexión. Inténtalo de nuevo."}));
}

TEST(ProblemText, NoAnswerThenDetailThenTitle)
{
    // Status 0 means no answer arrived, so a fixed text replaces both title and detail. Otherwise
    // the detail wins, and the title serves only when there is none.
    EXPECT_EQ(problemText(api::Problem(0, "Timeout", "socket")), "Sin conexión. Inténtalo de nuevo.");
    EXPECT_EQ(problemText(api::Problem(402, "Payment Required", "Necesitas un plan")), "Necesitas un plan");
    EXPECT_EQ(problemText(api::Problem(403, "Forbidden")), "Forbidden");
}

} // namespace
} // namespace taldo::app::test
