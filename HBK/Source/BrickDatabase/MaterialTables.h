#pragma once

#include "Base/Types.h"
#include "BrickDatabase/MaterialManual.h"

namespace VARO {

// One material of the table used when a database has no "Materials.xml".
struct BuiltInMaterial
{
    u32 id;
    u8 red;
    u8 green;
    u8 blue;
    u8 alpha;
    u32 type;
};

// MaterialManual::BuiltInMaterialCount entries, ascending by ID.
const BuiltInMaterial* GetBuiltInMaterials();
// MaterialManual::DisplayOrderLength material IDs in the palettes' order.
const u32* GetMaterialDisplayOrder();

} // namespace VARO
