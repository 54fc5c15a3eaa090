// The main window over simulated devices, drawn offscreen with the software
// renderer and the application's fonts, in the C locale and Madrid's time
// zone, every ride in virtual time.

#include "support/layout/ScreenTestMain.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    ::setenv("TZ", "Europe/Madrid", 1);
    // A screen larger than the largest window the tests open.
    return taldo::test::runScreenTests(argc, argv, 1600, 1000);
}
