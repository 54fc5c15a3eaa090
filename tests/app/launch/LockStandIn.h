#pragma once

// A stand-in for a copy of the application that is ending as slowly as it
// likes: the test program run again with `lockStandInVariable` naming a lock
// file. It holds the file's lock as a copy does, names itself in the file as
// Qt's lock file does, and on each line read from its input takes the next
// step of ending, with nothing in between: "let go" lets go of the lock and
// leaves the file, "remove" then removes the file by its path. It answers
// each step with the same line ("held" first), and ends with its input.

namespace taldo::app::test {

inline constexpr char lockStandInVariable[] = "TALDO_TEST_LOCK_STAND_IN";

// The stand-in's whole run, from main; its exit status.
int runLockStandIn(const char *lockFile);

} // namespace taldo::app::test
