// The main window over simulated devices, drawn offscreen with the software
// renderer and the application's fonts, in the C locale and Madrid's time
// zone, every ride in virtual time.

#include "support/layout/ScreenTestMain.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    ::setenv("TZ", "Europe/Madrid", 1);
    // A screen larger than the largest window the tests open. The window
    // never draws on a timer of its own: the guard draws each frame at the
    // end of a pass of the event loop, after what the pass let go has been
    // deleted, as the application's event loop orders them.
    return taldo::test::runScreenTests(argc, argv, 1600, 1000, taldo::test::Frames::whenTheTestDraws);
}
