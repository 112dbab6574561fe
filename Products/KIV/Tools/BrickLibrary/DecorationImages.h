#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

class Directory;

// The library's decoration images, drawn in code, and which design surfaces take them.
class DecorationImages
{
public:
    struct Mapping
    {
        u32 decorationID;
        u32 designID;
        u32 surfaceID;
    };

    // Writes one PNG per decoration, named by its ID. False when one cannot be written.
    static bool Write(Directory* decorations);
    static BasicArray<u32> GetDecorationIDs();
    static BasicArray<Mapping> GetMappings();
};

} // namespace VARO
