// The options every program of the thread-sanitizer build starts with. Qt's libraries are
// not built with the sanitizer: their thread pools (the painter's, image conversion's) hand
// memory between threads through code it cannot see, so only what our own code touches is
// checked. TSAN_OPTIONS adds to these. Each program compiles this file itself; inside a
// library's unity batch it would be linked a second time.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif
