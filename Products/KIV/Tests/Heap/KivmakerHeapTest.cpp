#include <gtest/gtest.h>
#include <jemalloc/jemalloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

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

} // namespace
