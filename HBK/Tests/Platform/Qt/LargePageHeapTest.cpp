/*
 * Covers the two halves of turning on glibc's large pages through the environment. WithLargePages
 * builds the GLIBC_TUNABLES text, and Request, in the process started with it, restores what the
 * user had.
 */
#include "Platform/Qt/LargePageHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace VARO;

namespace {

TEST(LargePageHeapTest, TheTunableIsAddedToWhatTheUserSetUnlessTheUserChoseItAlready)
{
    struct Case
    {
        const char* current;
        const char* expected;
    };
    // A tunable of another kind is kept and the new one joined to it with a colon.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargePageHeap::WithLargePages(c.current), c.expected) << (c.current ? c.current : "(none)");
}

// The new start finds what the user had and puts it back; a sanitizer build never starts again.
TEST(LargePageHeapTest, TheNewStartPutsTheUsersTunablesBack)
{
    char name[] = "LargePageHeapTest";
    char* argv[] = {name, nullptr};
    struct Case
    {
        const char* before;
        const char* expected;
    };
    const Case cases[] = {{"glibc.malloc.check=3", "glibc.malloc.check=3"}, {"", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        // Builds the environment a new start finds: the user's own text in the saved variable and
        // the extended text in GLIBC_TUNABLES.
        setenv("KIVMAKER_TUNABLES_BEFORE", c.before, 1);
        setenv("GLIBC_TUNABLES", LargePageHeap::WithLargePages(c.before).c_str(), 1);
        // The checks below need this call to return instead of starting the process again.
        LargePageHeap::Request(argv);
        EXPECT_EQ(std::getenv("KIVMAKER_TUNABLES_BEFORE"), nullptr);
        const char* now = std::getenv("GLIBC_TUNABLES");
        if (c.expected == nullptr)
            EXPECT_EQ(now, nullptr);
        else
            EXPECT_STREQ(now, c.expected);
    }
#if defined(__SANITIZE_ADDRESS__)
    unsetenv("GLIBC_TUNABLES");
    LargePageHeap::Request(argv);
    EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr) << "an allocator of the sanitizer's own";
#endif
    // The environment belongs to the whole process, so nothing may stay behind for later tests.
    unsetenv("GLIBC_TUNABLES");
}

} // namespace
