#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool IsMapped(const char* path)
{
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// The leak check at exit can only match the suppressions of a library that is still mapped;
// an OpenGL driver's last close would otherwise unmap it first.
TEST(OpenGLDriverPinTest, ALibraryNamedLikeAnOpenGLDriverStaysMappedAfterItsLastClose)
{
    struct Case
    {
        const char* path;
        bool staysMapped;
    };
    for (const Case& probe : {Case{KIVMAKER_DRIVER_PIN_PROBE, true}, Case{KIVMAKER_PLAIN_PIN_PROBE, false}})
    {
        SCOPED_TRACE(probe.path);
        ASSERT_FALSE(IsMapped(probe.path));
        void* handle = dlopen(probe.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        ASSERT_EQ(dlclose(handle), 0);
        EXPECT_EQ(IsMapped(probe.path), probe.staysMapped);
    }
}

} // namespace
