#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"

namespace VARO {

class Brick;
class BrickGroup;
class Part;
class PrimitiveElement;

// What a copy between scenes made: every source object to its copy, owned by the caller
// and read afterwards (to select the copies, for instance). A copy names only copies that
// stand in the target scene. Plain pointers, never owning.
struct SceneCopyMaps
{
    BasicMap<const Brick*, Brick*, Less<const Brick*>> bricks;
    BasicMap<const Part*, Part*, Less<const Part*>> parts;
    BasicMap<const PrimitiveElement*, PrimitiveElement*, Less<const PrimitiveElement*>> elements;
    BasicMap<const BrickGroup*, BrickGroup*, Less<const BrickGroup*>> groups;
    // The source parts in the order they were copied. The maps are ordered by address;
    // groups are re-made in this order instead, so that every run makes them alike.
    BasicArray<const Part*> partOrder;
};

} // namespace VARO
