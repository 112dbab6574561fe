#include "Kivmaker/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#ifdef KIVMAKER_HEAP_LINKED
#include <jemalloc/jemalloc.h>
#endif

namespace {

// What a plain program on the allocator, given the settings as its environment's, says of the
// settings it runs with at its exit, with any complaint about them.
std::string AllocatorReport(const std::string& settings)
{
    const std::string command = "MALLOC_CONF='stats_print:true," + settings + "' LD_PRELOAD='" +
                                KIVMAKER_HEAP_ALLOCATOR + "' /bin/true 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), &pclose);
    std::string report;
    char buffer[4096];
    while (output && std::fgets(buffer, sizeof(buffer), output.get()) != nullptr)
        report += buffer;
    return report;
}

// A misspelt setting is skipped with a line on the error output: each of the program's settings
// must be one the allocator takes. This runs in every build, the sanitizers' among them, whose
// programs run on the sanitizer's allocator instead.
TEST(KivmakerHeapTest, TheAllocatorTakesEveryOneOfTheSettings)
{
    const std::string report = AllocatorReport(kHeapSettings);
    ASSERT_NE(report.find("opt.narenas:"), std::string::npos) << "no report of the settings:\n" << report;
    EXPECT_EQ(report.find("Invalid conf"), std::string::npos) << report;
    for (const char* taken : {"opt.thp: \"always\"", "opt.metadata_thp: \"always\"", "opt.narenas: 1\n"})
        EXPECT_NE(report.find(taken), std::string::npos) << taken;
}

#ifdef KIVMAKER_HEAP_LINKED

std::string ReadTextSetting(const char* name)
{
    const char* value = nullptr;
    size_t size = sizeof(value);
    if (mallctl(name, &value, &size, nullptr, 0) != 0 || value == nullptr)
        return "(unreadable)";
    return value;
}

unsigned ReadArenaOfThisThread()
{
    unsigned arena = 0;
    size_t size = sizeof(arena);
    return mallctl("thread.arena", &arena, &size, nullptr, 0) == 0 ? arena : ~0u;
}

// A misspelt setting is skipped with a line on the error output, and the program then runs
// on small pages without telling anyone.
TEST(KivmakerHeapTest, TheAllocatorTakesTheProgramsSettings)
{
    EXPECT_EQ("always", ReadTextSetting("opt.thp"));
    EXPECT_EQ("always", ReadTextSetting("opt.metadata_thp"));
    unsigned arenas = 0;
    size_t size = sizeof(arenas);
    ASSERT_EQ(0, mallctl("opt.narenas", &arenas, &size, nullptr, 0));
    EXPECT_EQ(1u, arenas);
}

// The settings only count if the process's malloc is the allocator that read them: a block
// from malloc must be one the allocator knows, and a second thread shares the one arena.
TEST(KivmakerHeapTest, MallocOfEveryThreadIsTheConfiguredAllocator)
{
    std::unique_ptr<void, decltype(&std::free)> block(std::malloc(100), &std::free);
    ASSERT_NE(nullptr, block.get());
    EXPECT_GE(sallocx(block.get(), 0), 100u);

    unsigned secondThreadArena = ~0u;
    std::thread([&] {
        std::unique_ptr<void, decltype(&std::free)> own(std::malloc(100), &std::free);
        secondThreadArena = ReadArenaOfThisThread();
    }).join();
    EXPECT_EQ(ReadArenaOfThisThread(), secondThreadArena);
}

#endif

} // namespace
