#include "Resources/XMLDOMNodeArena.h"

#include "Base/Assertions.h"

#include <atomic>
#include <new>

namespace VARO {

namespace {

constexpr std::size_t BlockBytes = 16 * 1024;
// Larger objects stand alone, so a block wastes little at its end.
constexpr std::size_t LargestInBlock = 1024;

std::size_t RoundedUp(std::size_t size)
{
    constexpr std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    return (size + alignment - 1) / alignment * alignment;
}

// While the arena carves from a block, the block's count holds a reserve
// rather than one count per object, which spares an atomic operation for
// each; leaving the block gives back what was not carved.
constexpr std::size_t Reserve = BlockBytes;

} // namespace

struct XMLDOMNodeArena::Block
{
    // The objects carved from the block that still live, plus what is left
    // of the reserve.
    std::atomic<std::size_t> live{Reserve};
};

namespace {

// Just before each object: the block it came from, or null.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Header
{
    void* block = nullptr;
};

const std::size_t BlockHeaderBytes = RoundedUp(sizeof(XMLDOMNodeArena::Block));

} // namespace

XMLDOMNodeArena::~XMLDOMNodeArena()
{
    LeaveBlock();
}

void* XMLDOMNodeArena::Allocate(std::size_t size)
{
    if (size > LargestInBlock)
        return AllocateAlone(size);
    const std::size_t needed = sizeof(Header) + RoundedUp(size);
    if (block == nullptr || static_cast<std::size_t>(end - next) < needed)
        StartBlock();
    Header* header = ::new (static_cast<void*>(next)) Header{block};
    next += needed;
    ++carved;
    return header + 1;
}

void* XMLDOMNodeArena::AllocateAlone(std::size_t size)
{
    void* memory = ::operator new(sizeof(Header) + size);
    Header* header = ::new (memory) Header{nullptr};
    return header + 1;
}

void XMLDOMNodeArena::Free(void* memory)
{
    if (memory == nullptr)
        return;
    Header* header = static_cast<Header*>(memory) - 1;
    Block* owner = static_cast<Block*>(header->block);
    if (owner == nullptr)
    {
        ::operator delete(header);
        return;
    }
    Release(owner, 1);
}

void XMLDOMNodeArena::StartBlock()
{
    LeaveBlock();
    char* memory = static_cast<char*>(::operator new(BlockBytes));
    block = ::new (memory) Block();
    carved = 0;
    next = memory + BlockHeaderBytes;
    end = memory + BlockBytes;
}

// Gives up the arena's own count on the block; its objects keep theirs.
void XMLDOMNodeArena::LeaveBlock()
{
    if (block == nullptr)
        return;
    Block* left = block;
    block = nullptr;
    next = end = nullptr;
    Release(left, Reserve - carved);
}

void XMLDOMNodeArena::Release(Block* counted, std::size_t count)
{
    const std::size_t before = counted->live.fetch_sub(count, std::memory_order_acq_rel);
    VARO_ASSERT(before >= count, "an element freed twice");
    if (before == count)
    {
        counted->~Block();
        ::operator delete(counted);
    }
}

} // namespace VARO
