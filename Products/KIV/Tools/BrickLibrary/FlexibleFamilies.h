#pragma once

#include "Base/Types.h"

namespace VARO {

class BrickCatalog;

// Flexible parts: a chain of bones joined by ball joints that bend within set angles; and
// the parts of an electric wire.
class FlexibleFamilies
{
public:
    // Our own numbers for the parts of the electric wire (an assembly), which no other
    // library has.
    static constexpr u32 WirePlug = 900201;
    static constexpr u32 WireCable = 900202;
    static constexpr float WireCableLength = 4.0f;

    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
