#pragma once

#include "Storage/Zok/ChunkType.h"

namespace VARO {

// The chunk types of an archive that holds a directory tree.
struct ZokkChunkTypes
{
    static constexpr ChunkType Any{0, 0};
    // The single top-level chunk: information, root directory and tree.
    static constexpr ChunkType Root{1, 1};
    // Six bytes: version and flags.
    static constexpr ChunkType Information{1, 2};
    // One child chunk per entry of the directory.
    static constexpr ChunkType Directory{1, 3};
    // A file's bytes.
    static constexpr ChunkType File{1, 4};
    // The serialised directory tree.
    static constexpr ChunkType Tree{1, 5};
};

} // namespace VARO
