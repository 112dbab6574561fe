#include "Platform/Qt/LargePageHeap.h"

#include <cstdlib>
#include <fstream>

#include <malloc.h>

#include <unistd.h>

namespace VARO {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kLargePages[] = "glibc.malloc.hugetlb";
// Set for the new start only: what GLIBC_TUNABLES held before ("" for nothing).
constexpr char kTunablesBefore[] = "KIVMAKER_TUNABLES_BEFORE";

bool HasOwnAllocator()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// "always" or "madvise": malloc's advice is taken. "never" or no such file: it is not.
bool KernelHasLargePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

void PutBack(const char* before)
{
    if (before != nullptr && *before != '\0')
        setenv(kTunables, before, 1);
    else
        unsetenv(kTunables);
    unsetenv(kTunablesBefore);
}

} // namespace

std::string LargePageHeap::WithLargePages(const char* current)
{
    const std::string tunables = current != nullptr ? current : "";
    if (tunables.find(kLargePages) != std::string::npos)
        return std::string();
    const std::string added = std::string(kLargePages) + "=1";
    return tunables.empty() ? added : tunables + ":" + added;
}

void LargePageHeap::Request(char** argv)
{
    if (const char* before = std::getenv(kTunablesBefore))
    {
        // The new start: glibc has read the tunable.
        const std::string kept = before;
        PutBack(kept.c_str());
        // glibc advises large pages for its main heap only; the heaps it makes for other
        // threads grow a page at a time. A model is built on a thread of its own.
        mallopt(M_ARENA_MAX, 1);
        return;
    }
    if (argv == nullptr || argv[0] == nullptr || HasOwnAllocator() || !KernelHasLargePages())
        return;
    const char* current = std::getenv(kTunables);
    const std::string tunables = WithLargePages(current);
    if (tunables.empty())
        return;
    const std::string before = current != nullptr ? current : "";
    setenv(kTunablesBefore, before.c_str(), 1);
    setenv(kTunables, tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not started again: go on as we are.
    PutBack(before.c_str());
}

} // namespace VARO
