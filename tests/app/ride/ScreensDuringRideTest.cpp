#include "RideFixture.h"

#include "app/screens/account/SettingsScreen.h"
#include "app/screens/results/ResultsScreen.h"
#include "app/screens/sync/DiagnosticsScreen.h"

namespace taldo::app::test {
namespace {

// What views bound to the screens that depend on a recording ride show. The
// settings' account row, the diagnostics' log export (open from the
// settings window) and the results page, which keeps the FIT export of a
// ride still being recorded for its end.
struct RideShown {
    QString accountNote;
    bool signInEnabled = true;
    bool logExportEnabled = true;
    bool resultsRecording = false;
    bool operator==(const RideShown &) const = default;
};

std::ostream &operator<<(std::ostream &out, const RideShown &shown)
{
    return out << '"' << shown.accountNote.toStdString() << "\" sign-in "
               << (shown.signInEnabled ? "enabled" : "disabled") << ", log export "
               << (shown.logExportEnabled ? "enabled" : "disabled") << ", results "
               << (shown.resultsRecording ? "recording" : "not recording");
}

// A free ride on the simulated devices, started, paused and finished through
// the model while the screens are open: what they show follows the ride as
// it is put on screen, starts running and ends, with nothing else on them
// changing.
TEST_F(RideFixture, TheScreensOpenBesideARideFollowItsRecording)
{
    AppModel &app = ready();
    SettingsScreen settings;
    DiagnosticsScreen diagnostics;
    ResultsScreen results;
    settings.setApp(&app);
    diagnostics.setApp(&app);
    results.setApp(&app);
    RideShown shown{settings.accountNote(), settings.accountEnabled(), diagnostics.exportEnabled(),
                    results.recording()};
    // Each view reads its own screen when that screen tells of a change.
    QObject::connect(&settings, &SettingsScreen::viewChanged, [&] {
        shown.accountNote = settings.accountNote();
        shown.signInEnabled = settings.accountEnabled();
    });
    QObject::connect(&diagnostics, &DiagnosticsScreen::viewChanged,
                     [&] { shown.logExportEnabled = diagnostics.exportEnabled(); });
    QObject::connect(&results, &ResultsScreen::viewChanged, [&] { shown.resultsRecording = results.recording(); });
    const RideShown free{"", true, true, false};
    // A ride on screen holds the account before it records anything.
    const RideShown attached{"Termina el entrenamiento antes de iniciar sesión.", false, true, false};
    const RideShown riding{"Termina el entrenamiento antes de iniciar sesión.", false, false, true};
    EXPECT_EQ(shown, free);

    const auto freeRide = runtime::syncWait(app.freeRideProgram());
    runtime::syncWait(app.startWorkout(launchOf(freeRide)));
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    EXPECT_EQ(shown, attached) << "a ride not yet started records nothing, and holds the account";

    session->start();
    settle([&] { return session->isRecording(); });
    EXPECT_EQ(shown, riding);
    session->toggle();
    settle([&] { return session->snapshot() && session->snapshot()->rideState == store::RideState::paused; });
    EXPECT_EQ(shown, riding) << "a paused ride still records";

    runtime::syncWait(app.finishActive());
    ASSERT_FALSE(session->hasCore()) << session->errorText().value_or("");
    EXPECT_EQ(shown, free);
}

} // namespace
} // namespace taldo::app::test
