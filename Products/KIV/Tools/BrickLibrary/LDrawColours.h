#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// The standard LDraw colour numbers and what each built-in material becomes among them.
class LDrawColours
{
public:
    struct Row
    {
        u32 materialID;
        u32 colour;
        // How far the colour lies from the material's own (RGB distance squared).
        u32 distance;
        // Known by name rather than found as the nearest.
        bool named;
    };

    // One row for every built-in material, sorted by colour; of the materials of one colour
    // the one known by name comes last, else the nearest (a reader that keeps the last
    // row of a colour takes that one).
    static BasicArray<Row> MapMaterials();
    // The LDraw colour of a material; 0 (black) for one that is not built in.
    static u32 ColourOf(u32 materialID);
    // The built-in material nearest a colour; 0 for a colour that is not in the table.
    static u32 MaterialOf(u32 colour);
};

} // namespace VARO
