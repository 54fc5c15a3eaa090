// The screens' tests run Qt Quick's scene graph, which in Qt 6.4 keeps the
// textures of the icons it drew (and the images behind them) until the process
// ends and never frees them. LeakSanitizer would report those at exit, after
// every check has passed; the rest of the tests keep the leak check.
// The environment's ASAN_OPTIONS still wins over these defaults.
extern "C" const char *__asan_default_options();

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
