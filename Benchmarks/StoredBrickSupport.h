#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {
namespace Testing {

// A stored brick of the design at `placement`, every bone placed, appended to the tree;
// its part is returned for callers that fill in more of it.
inline StorageScene2::Part* AppendStoredBrick(StorageScene2& tree, const Primitive& primitive, u32 designID,
                                              const Matrix3D& placement, u32 material)
{
    RefPointer<StorageScene2::Brick> brick(new StorageScene2::Brick);
    brick->designID = designID;
    RefPointer<StorageScene2::Part> part(new StorageScene2::Part(designID));
    part->materials.Append(material);
    part->brick = brick.Get();
    for (u32 bone = 0; bone < primitive.GetBoneCount(); ++bone)
    {
        RefPointer<StorageScene2::Bone> stored(new StorageScene2::Bone);
        stored->transformation = placement * primitive.GetBone(bone).transformation;
        stored->part = part.Get();
        part->bones.Append(stored);
    }
    brick->parts.Append(part);
    tree.bricks.Append(brick);
    return part.Get();
}

} // namespace Testing
} // namespace VARO
