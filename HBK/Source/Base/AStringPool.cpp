#include "Base/AStringPool.h"

#include "Base/Assertions.h"

#include <atomic>
#include <cstring>
#include <new>

namespace VARO {

namespace {

constexpr std::size_t PageBytes = 8 * 1024;

// While the pool carves from a page, the page's count holds a reserve rather
// than one count per text, which spares an atomic operation for each; leaving
// the page gives back what was not carved.
constexpr std::size_t Reserve = PageBytes;

// Each text is its page's address, then the AString's own header and bytes.
constexpr std::size_t PageLinkBytes = sizeof(void*);
constexpr std::size_t AStringHeaderBytes = 12;

std::size_t RoundedUp(std::size_t size)
{
    constexpr std::size_t alignment = alignof(void*);
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

struct AStringPool::Page
{
    // The texts carved from the page that still live, plus what is left of
    // the reserve.
    std::atomic<std::size_t> live{Reserve};
};

AStringPool::~AStringPool()
{
    LeavePage();
}

AString AStringPool::Make(const char* bytes, u32 length)
{
    if (length == 0 || length > LargestPooled)
        return AString(bytes, length);
    const std::size_t needed = RoundedUp(PageLinkBytes + AStringHeaderBytes + length + 1);
    if (page == nullptr || static_cast<std::size_t>(end - next) < needed)
        StartPage();
    char* entry = next;
    next += needed;
    ++carved;

    ::new (static_cast<void*>(entry)) Page*(page);
    char* header = entry + PageLinkBytes;
    ::new (static_cast<void*>(header)) AString::Header{AString::PooledBlock, length, length};
    char* text = header + AStringHeaderBytes;
    std::memcpy(text, bytes, length);
    text[length] = '\0';

    AString result;
    result.text = text;
    return result;
}

void AStringPool::Release(void* header)
{
    Page* owner = *reinterpret_cast<Page**>(static_cast<char*>(header) - PageLinkBytes);
    ReleaseCount(owner, 1);
}

void AStringPool::ReleaseCount(Page* counted, std::size_t count)
{
    const std::size_t before = counted->live.fetch_sub(count, std::memory_order_acq_rel);
    VARO_ASSERT(before >= count, "a pooled text freed twice");
    if (before == count)
    {
        counted->~Page();
        ::operator delete(counted);
    }
}

void AStringPool::StartPage()
{
    LeavePage();
    char* memory = static_cast<char*>(::operator new(PageBytes));
    page = ::new (memory) Page();
    carved = 0;
    next = memory + RoundedUp(sizeof(Page));
    end = memory + PageBytes;
}

// Gives up the pool's own count on the page; its texts keep theirs.
void AStringPool::LeavePage()
{
    if (page == nullptr)
        return;
    Page* left = page;
    page = nullptr;
    next = end = nullptr;
    ReleaseCount(left, Reserve - carved);
}

} // namespace VARO
