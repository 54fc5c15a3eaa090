#include "RideFixture.h"

#include "app/screens/account/SettingsScreen.h"

namespace taldo::app::test {
namespace {

// What a view bound to the settings screen shows of the account: read again
// each time the screen tells of a change, as a binding is.
struct AccountShown {
    QString note;
    bool enabled = true;
    bool operator==(const AccountShown &) const = default;
};

std::ostream &operator<<(std::ostream &out, const AccountShown &shown)
{
    return out << '"' << shown.note.toStdString() << "\" " << (shown.enabled ? "enabled" : "disabled");
}

// A free ride on the simulated devices, started, paused and finished through
// the model while the settings window is open: the note and the sign-in
// button follow the ride as it starts running and as it ends, with nothing
// else on the screen changing.
TEST_F(RideFixture, TheSettingsAccountRowFollowsTheRide)
{
    AppModel &app = ready();
    SettingsScreen screen;
    screen.setApp(&app);
    AccountShown shown{screen.accountNote(), screen.accountEnabled()};
    QObject::connect(&screen, &SettingsScreen::viewChanged,
                     [&] { shown = {screen.accountNote(), screen.accountEnabled()}; });
    const AccountShown free{"", true};
    const AccountShown riding{"Termina el entrenamiento antes de iniciar sesión.", false};
    EXPECT_EQ(shown, free);

    const auto freeRide = runtime::syncWait(app.freeRideProgram());
    runtime::syncWait(app.startWorkout(launchOf(freeRide)));
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    EXPECT_EQ(shown, free) << "a ride not yet started records nothing";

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
