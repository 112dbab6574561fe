#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene2.h"
#include "Support/TraceLines.h"

#include <string>
#include <vector>

namespace VARO::Testing {

// Stored model trees made of a database's designs, as a reader would fill them.
class StoredModelBuilder
{
public:
    explicit StoredModelBuilder(BrickDatabase* brickDatabase) : database(brickDatabase) {}

    // A one-part brick whose bones stand where the design puts them at placement.
    StorageScene2::Brick* Add(StorageScene2& tree, u32 designID, const Matrix3D& placement, u32 material = 21)
    {
        RefPointer<StorageScene2::Brick> brick = Make(designID, placement, material);
        tree.bricks.Append(brick);
        return brick.Get();
    }

    // The same, for a design the database may not know: one bone at placement.
    RefPointer<StorageScene2::Brick> Make(u32 designID, const Matrix3D& placement, u32 material = 21)
    {
        RefPointer<StorageScene2::Brick> brick = VARO::Make<StorageScene2::Brick>();
        brick->designID = designID;
        brick->parts.Append(MakePart(*brick, designID, placement, material));
        return brick;
    }

    RefPointer<StorageScene2::Part> MakePart(StorageScene2::Brick& owner, u32 designID,
                                             const Matrix3D& placement, u32 material)
    {
        RefPointer<StorageScene2::Part> part = VARO::Make<StorageScene2::Part>(designID);
        part->materials.Append(material);
        part->brick = &owner;
        const Primitive* primitive = database ? database->GetPrimitive(designID) : nullptr;
        const u32 bones = primitive ? primitive->GetBoneCount() : 1;
        for (u32 k = 0; k < bones; ++k)
        {
            RefPointer<StorageScene2::Bone> bone = VARO::Make<StorageScene2::Bone>();
            bone->transformation = primitive ? placement * primitive->GetBone(k).transformation : placement;
            bone->part = part.Get();
            part->bones.Append(bone);
        }
        return part;
    }

private:
    BrickDatabase* database;
};

} // namespace VARO::Testing
