#pragma once

#include "Base/BasicMap.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Brick;
class Part;
class PrimitiveElement;

// What a load made of each stored record. Plain pointers: the scene owns the objects, and
// every entry names one that the scene holds when the load returns.
struct StorageToSceneMaps
{
    BasicMap<const StorageScene2::Brick*, Brick*> bricks;
    BasicMap<const StorageScene2::Part*, Part*> parts;
    BasicMap<const StorageScene2::Bone*, PrimitiveElement*> bones;

    void Clear()
    {
        bricks.Clear();
        parts.Clear();
        bones.Clear();
    }
};

} // namespace VARO
