/*
 * Follows one activity object against the fake screen saver: constructing it asks for the
 * inhibition, destroying it gives the cookie back. The calls are awaited rather than checked at
 * once, since they reach the fake and its log through another process.
 */
#include "app/session/ProcessActivity.h"

#include "FakeScreenSaver.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using session::testing::waitFor;

TEST(ProcessActivity, InhibitsUntilReleased)
{
    FakeScreenSaver saver;
    {
        ProcessActivity activity(saver.bus(), QStringLiteral("Entrenamiento en curso"));
        ASSERT_TRUE(waitFor([&] { return saver.calls().size() == 1; }));
        const auto inhibit = saver.calls().front();
        EXPECT_EQ(inhibit.method, "Inhibit");
        EXPECT_EQ(inhibit.args, (QVariantList{QStringLiteral("taldo-trainer"), QStringLiteral("Entrenamiento en curso")}));
        // The fake logs the call before its answer gets back here, so a logged Inhibit does not
        // yet mean that the cookie is held.
        ASSERT_TRUE(waitFor([&] { return activity.holdsInhibitor(); }));
    }
    ASSERT_TRUE(waitFor([&] { return saver.calls().size() == 2; }));
    const auto release = saver.calls().back();
    EXPECT_EQ(release.method, "UnInhibit");
    // The cookie is the 7 that the fake answered to Inhibit.
    EXPECT_EQ(release.args, QVariantList{7u});
}

// Released before the cookie came: released as soon as it comes.
TEST(ProcessActivity, ReleasedBeforeTheCookie)
{
    FakeScreenSaver saver;
    { ProcessActivity activity(saver.bus(), QStringLiteral("Entrenamiento en curso")); }
    ASSERT_TRUE(waitFor([&] { return saver.methods() == std::vector<std::string>{"Inhibit", "UnInhibit"}; }));
}

TEST(ProcessActivity, WithoutABusOneLine)
{
    // Set up before the activity so that lines from its constructor are caught; the exact
    // comparison also rules out a second line on release.
    taldo::test::LogCapture log;
    { ProcessActivity activity(QDBusConnection(QString()), QStringLiteral("Entrenamiento en curso")); }
    EXPECT_EQ(log.messages("session"), std::vector<std::string>{"no session bus: the display may sleep during the ride"});
}

} // namespace
} // namespace taldo::app::test
