#include <QCoreApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Qt and GLib are not built with ThreadSanitizer: the ordering they provide
// internally (thread start, event posting) is invisible to it, so accesses made
// inside those libraries are ignored. Our own code is still checked in full;
// everything the runtime hands between threads goes through its own mutexes.
extern "C" const char *__tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

// The runtime's tests need an event loop on the main thread: waits resume
// through it, and runtime::syncWait runs it until the awaited task ends.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
