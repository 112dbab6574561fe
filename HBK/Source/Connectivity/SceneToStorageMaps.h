#pragma once

#include "Base/BasicMap.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Brick;
class Part;
class PrimitiveElement;

// The stored record a save made of each scene object; the tree owns the records.
struct SceneToStorageMaps
{
    BasicMap<const Brick*, StorageScene2::Brick*> bricks;
    BasicMap<const Part*, StorageScene2::Part*> parts;
    BasicMap<const PrimitiveElement*, StorageScene2::Bone*> bones;
};

} // namespace VARO
