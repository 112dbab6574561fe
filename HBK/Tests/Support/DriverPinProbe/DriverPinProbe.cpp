// A library that the driver-pin test loads and closes under two names: one that looks like an
// OpenGL driver's and one that does not.
extern "C" __attribute__((visibility("default"))) int KivmakerDriverPinProbe()
{
    return 1;
}
