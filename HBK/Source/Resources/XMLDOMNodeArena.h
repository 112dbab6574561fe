#pragma once

#include <cstddef>

namespace VARO {

// The elements of one parse are carved from a few large blocks instead of
// one allocation each. Each stays a counted object like any other: a block is
// freed once the arena has moved past it and its last element is gone, so an
// element kept after its document keeps only its own block.
//
// The element classes route all their allocations through here (those made
// with a plain `new` stand alone), so their delete can tell the two apart.
class XMLDOMNodeArena
{
public:
    XMLDOMNodeArena() = default;
    ~XMLDOMNodeArena();
    XMLDOMNodeArena(const XMLDOMNodeArena&) = delete;
    XMLDOMNodeArena& operator=(const XMLDOMNodeArena&) = delete;

    void* Allocate(std::size_t size);

    static void* AllocateAlone(std::size_t size);
    // Either kind; null does nothing.
    static void Free(void* memory);

    struct Block;

private:
    static void Release(Block* counted, std::size_t count);
    void StartBlock();
    void LeaveBlock();

    Block* block = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t carved = 0;
};

} // namespace VARO
