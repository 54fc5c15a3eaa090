// The main window over real data, drawn offscreen with the software
// renderer and the application's fonts, in the C locale and Madrid's time
// zone, all in virtual time.

#include "support/layout/AccessibilityOn.h"
#include "support/layout/ScreenTestMain.h"

#include <cstdlib>

namespace {
// Accessibility is on from the start, as under a screen reader: every
// control makes its accessible object and name as it is made.
class AccessibilityOn : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(taldo::app::test::turnAccessibilityOn()) << "no accessibility on this platform"; }
};
} // namespace

int main(int argc, char **argv)
{
    testing::AddGlobalTestEnvironment(new AccessibilityOn);
    ::setenv("TZ", "Europe/Madrid", 1);
    // A screen larger than the largest window the tests open.
    return taldo::test::runScreenTests(argc, argv, 1600, 1000);
}
