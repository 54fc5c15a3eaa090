// The ride screen over real rides: the app model on simulated devices, the
// ride host with its frame clock on the Qt event loop, the screens drawn
// offscreen with the software renderer and the application's fonts, in the
// C locale, all in virtual time.

#include "support/layout/ScreenTestMain.h"

int main(int argc, char **argv)
{
    // The offscreen screen is the application's default window size, so that
    // a window in full screen is laid out as on a desktop.
    return taldo::test::runScreenTests(argc, argv, 1280, 800);
}
