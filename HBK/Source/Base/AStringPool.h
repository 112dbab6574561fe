#pragma once

#include "Base/AString.h"
#include "Base/Types.h"

#include <cstddef>

namespace VARO {

// A reader that makes many short AStrings at once (the values of a parsed
// document) carves them from a few shared pages instead of one heap block
// each. They are ordinary AStrings after that: copies share them, a change
// gives the changer its own block, and any thread may let them go. A page is
// freed once the pool has moved past it and its last text is gone, so a text
// kept after the others keeps its whole page.
class AStringPool
{
public:
    // Longer texts get a heap block of their own, so a page wastes little.
    static constexpr u32 LargestPooled = 256;

    AStringPool() = default;
    ~AStringPool();
    AStringPool(const AStringPool&) = delete;
    AStringPool& operator=(const AStringPool&) = delete;

    // The same text as AString(bytes, length).
    AString Make(const char* bytes, u32 length);

private:
    friend class AString;

    struct Page;

    // For AString, when the last owner of a pooled block lets it go.
    static void Release(void* header);
    static void ReleaseCount(Page* page, std::size_t count);

    void StartPage();
    void LeavePage();

    Page* page = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t carved = 0;
};

} // namespace VARO
