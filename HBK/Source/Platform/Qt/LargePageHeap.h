#pragma once

#include <string>

namespace VARO {

// The heap on transparent huge pages. Opening a large model writes hundreds of megabytes
// of fresh memory, and on some machines (virtual ones above all) the kernel's work for
// each 4 KB page taken costs more than the program's work in it. glibc's malloc asks for
// huge pages when its tunable "glibc.malloc.hugetlb" is 1, and reads tunables only as a
// process starts; so the program starts itself again, at once and as the same process,
// with the tunable added to GLIBC_TUNABLES. glibc puts only its main heap on large pages,
// so every thread then takes from the main heap.
class LargePageHeap
{
public:
    // Call first thing in main. Starts the program again with the tunable unless the user
    // has set it (to anything), the kernel has no transparent huge pages, or the build has
    // an allocator of its own (sanitizers); returns when it does not start again, or when
    // starting again failed. On the new start it puts GLIBC_TUNABLES back as the user had
    // it, so that the programs this one starts do not inherit the change.
    static void Request(char** argv);

    // GLIBC_TUNABLES with the tunable added (current may be null), or empty when the user
    // has set the tunable already.
    static std::string WithLargePages(const char* current);
};

} // namespace VARO
