// The main window over the app model, offscreen with the software renderer
// and the application's fonts, worked by the keyboard alone.

#include "support/layout/ScreenTestMain.h"

int main(int argc, char **argv) { return taldo::test::runScreenTests(argc, argv, 1600, 1000); }
