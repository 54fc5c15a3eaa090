#pragma once

namespace taldo::app::test {

// Turns the platform's accessibility on, as a screen reader's bridge does:
// the controls then make their accessible objects and names, which the
// offscreen platform, with no reader to ask for them, leaves unmade.
// Whether it could: a platform without accessibility cannot.
bool turnAccessibilityOn();

} // namespace taldo::app::test
