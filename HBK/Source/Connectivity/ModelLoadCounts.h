#pragma once

#include "Base/Types.h"

namespace VARO {

// What the load of a stored model left out of it or changed in it, for the report after the
// load: the file's reader counts what it did into the stored tree, the load that builds the
// scene adds the bricks it could not make. A new count is a field here, added in operator+=
// and said in the report.
struct ModelLoadCounts
{
    // Bricks whose design the brick library lacks, and bricks that could not be placed.
    u32 missingBricks = 0;
    u32 unplaceableBricks = 0;
    // Parts and bricks the reader could not read or place; misplacedBricks of them were left
    // out for where they stood, and assemblyOnlyParts were parts that the library holds only
    // inside a brick of several parts, found without the rest of that brick (their design is
    // there, so they are not missing).
    u32 leftOut = 0;
    u32 misplacedBricks = 0;
    u32 assemblyOnlyParts = 0;
    // Parts the reader kept but moved into the nearest pose their joints allow.
    u32 reposedParts = 0;
    // Printed parts opened as their plain parts, without the print.
    u32 printedParts = 0;
    // Parts that reached the top of the file in LDraw's main colour, or that an assembly gave a
    // colour the mapping lacks, opened in the default one.
    u32 defaultColouredParts = 0;
    // The reader stopped at one of its bounds before the end of the file.
    bool truncated = false;

    ModelLoadCounts& operator+=(const ModelLoadCounts& other)
    {
        missingBricks += other.missingBricks;
        unplaceableBricks += other.unplaceableBricks;
        leftOut += other.leftOut;
        misplacedBricks += other.misplacedBricks;
        assemblyOnlyParts += other.assemblyOnlyParts;
        reposedParts += other.reposedParts;
        printedParts += other.printedParts;
        defaultColouredParts += other.defaultColouredParts;
        truncated = truncated || other.truncated;
        return *this;
    }
};

} // namespace VARO
