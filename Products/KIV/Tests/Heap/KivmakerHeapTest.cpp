#include "Kivmaker/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#ifdef KIVMAKER_HEAP_LINKED
#include "Base/SceneHeapScope.h"

#include <jemalloc/jemalloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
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
    EXPECT_NE(report.find("opt.narenas: 1\n"), std::string::npos) << report;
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

unsigned ArenaOf(void* block)
{
    unsigned arena = ~0u;
    size_t size = sizeof(arena);
    return mallctl("arenas.lookup", &arena, &size, &block, sizeof(block)) == 0 ? arena : ~0u;
}

// Whether the mapping that holds the address asked the kernel for transparent huge pages
// ("hg" among its flags in /proc/self/smaps).
bool IsOnHugePageMapping(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);)
    {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-')
        {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return (line + " ").find(" hg ") != std::string::npos;
    }
    return false;
}

// Large enough to bypass the thread's cache, so that it comes from the arena itself.
constexpr size_t kLargeBlock = 512 * 1024;

using Block = std::unique_ptr<void, decltype(&std::free)>;

// A misspelt setting is skipped with a line on the error output, and the program then runs
// with the allocator's defaults without telling anyone.
TEST(KivmakerHeapTest, TheAllocatorTakesTheProgramsSettings)
{
    EXPECT_EQ("default", ReadTextSetting("opt.thp"));
    EXPECT_EQ("disabled", ReadTextSetting("opt.metadata_thp"));
    unsigned arenas = 0;
    size_t size = sizeof(arenas);
    ASSERT_EQ(0, mallctl("opt.narenas", &arenas, &size, nullptr, 0));
    EXPECT_EQ(1u, arenas);
}

// The settings only count if the process's malloc is the allocator that read them: a block
// from malloc must be one the allocator knows, and a second thread shares the one arena.
TEST(KivmakerHeapTest, MallocOfEveryThreadIsTheConfiguredAllocator)
{
    Block block(std::malloc(100), &std::free);
    ASSERT_NE(nullptr, block.get());
    EXPECT_GE(sallocx(block.get(), 0), 100u);

    unsigned secondThreadArena = ~0u;
    std::thread([&] {
        Block own(std::malloc(100), &std::free);
        secondThreadArena = ReadArenaOfThisThread();
    }).join();
    EXPECT_EQ(ReadArenaOfThisThread(), secondThreadArena);
}

// A loaded model's blocks lie on huge pages; everything else, the window system's and the
// driver's blocks among them, on small ones. The thread is back on its arena afterwards.
TEST(KivmakerHeapTest, OnlyTheModelHeapAsksForHugePages)
{
    const unsigned before = ReadArenaOfThisThread();
    Block outside(std::malloc(kLargeBlock), &std::free);
    ASSERT_NE(nullptr, outside.get());
    EXPECT_EQ(before, ArenaOf(outside.get()));
    EXPECT_FALSE(IsOnHugePageMapping(outside.get()));

    Block model(nullptr, &std::free);
    {
        VARO::SceneHeapScope scope;
        EXPECT_NE(before, ReadArenaOfThisThread());
        model.reset(std::malloc(kLargeBlock));
    }
    ASSERT_NE(nullptr, model.get());
    EXPECT_NE(before, ArenaOf(model.get()));
    EXPECT_TRUE(IsOnHugePageMapping(model.get()));
    EXPECT_EQ(before, ReadArenaOfThisThread());
}

// calloc hands out a freed block again zeroed with memset, its pages kept: zeroed by giving
// its pages back, every processor of the process would flush its TLB, and the block would fault
// in anew.
TEST(KivmakerHeapTest, CallocZeroesAReusedBlockInPlace)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // A large block starts anywhere in its first page, so that blocks do not all share cache lines.
    const auto pageOf = [page](const void* block) { return reinterpret_cast<std::uintptr_t>(block) & ~(page - 1); };
    void* first = std::malloc(kLargeBlock);
    ASSERT_NE(nullptr, first);
    std::memset(first, 0x5a, kLargeBlock);
    const std::uintptr_t firstPage = pageOf(first);
    std::free(first);
    Block again(std::calloc(1, kLargeBlock), &std::free);
    ASSERT_EQ(firstPage, pageOf(again.get())) << "the freed block is not the one handed out again";
    const auto* bytes = static_cast<const unsigned char*>(again.get());
    const std::uintptr_t span = pageOf(bytes + kLargeBlock - 1) + page - pageOf(bytes);
    std::vector<unsigned char> resident(span / page);
    ASSERT_EQ(0, mincore(reinterpret_cast<void*>(pageOf(bytes)), span, resident.data()));
    size_t kept = 0;
    for (unsigned char flags : resident)
        kept += flags & 1u;
    EXPECT_EQ(resident.size(), kept);
    EXPECT_EQ(kLargeBlock, static_cast<size_t>(std::count(bytes, bytes + kLargeBlock, 0)));
}

#endif

} // namespace
