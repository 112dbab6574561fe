#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/KIVBrick.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {

// The shipped library's assemblies: every design whose record holds several parts (the
// figure, the turntable, the wheel with its tyre, ...).
inline std::vector<u32> ShippedAssemblyDesigns(BrickDatabase& database)
{
    BasicArray<u32> designs;
    database.GetDesignIDs(designs);
    std::vector<u32> assemblies;
    for (u32 design : designs)
    {
        const BrickDatabase::Brick* record = database.GetBrick(design);
        if (record && record->parts.GetSize() >= 2)
            assemblies.push_back(design);
    }
    return assemblies;
}

// A palette brick of the design as a bag file's element naming `material` makes one: the
// parts and poses of the database's record, each part's first colour `material`.
inline RefPointer<BrickPalette::Brick> MakePaletteBrick(BrickDatabase& database, u32 design, u32 material)
{
    const RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    EXPECT_TRUE(brick->SetDesignID(design, database)) << design;
    EXPECT_TRUE(BrickPaletteBagLoaderPAXML::CreateParts(database, *brick, &material, String())) << design;
    brick->MakeKey(brick->key, database, true);
    return brick;
}

// Puts each design into the empty scene, `spacing` apart along x, coloured by
// MakePaletteBrick, each brick carrying its palette brick as one taken from the palette does.
inline std::vector<Brick*> PutPaletteBricks(Scene& scene, BrickDatabase& database,
                                            const std::vector<u32>& designs, u32 material, float spacing)
{
    RefPointer<StorageScene2> tree(new StorageScene2);
    std::vector<const StorageScene2::Brick*> stored;
    for (std::size_t i = 0; i < designs.size(); ++i)
    {
        const RefPointer<BrickPalette::Brick> palette = MakePaletteBrick(database, designs[i], material);
        Matrix3D placement;
        placement.SetTranslation(Vector3(spacing * static_cast<float>(i), 0.0f, 0.0f));
        RefPointer<StorageScene2::Brick> brick(new StorageScene2::Brick);
        brick->designID = designs[i];
        for (const RefPointer<BrickPalette::Part>& part : palette->parts)
        {
            RefPointer<StorageScene2::Part> storedPart(new StorageScene2::Part(part->designID));
            storedPart->brick = brick.Get();
            storedPart->materials = part->materials;
            for (const Matrix3D& pose : part->boneTransformations)
            {
                RefPointer<StorageScene2::Bone> bone(new StorageScene2::Bone);
                bone->transformation = placement * pose;
                bone->part = storedPart.Get();
                storedPart->bones.Append(bone);
            }
            brick->parts.Append(storedPart);
        }
        tree->bricks.Append(brick);
        stored.push_back(brick.Get());
    }
    StorageToSceneMaps maps;
    Scene::StoredBrickList unplaceable;
    Scene::StoredBrickList missing;
    EXPECT_TRUE(scene.LoadFromStorageScene(*tree, maps, unplaceable, missing, &database, nullptr, nullptr));
    EXPECT_TRUE(unplaceable.IsEmpty() && missing.IsEmpty());
    std::vector<Brick*> placed;
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        Brick* const* found = maps.bricks.Lookup(stored[i]);
        auto* brick = found ? dynamic_cast<KIVBrick*>(*found) : nullptr;
        EXPECT_TRUE(brick) << designs[i];
        if (!brick)
            continue;
        brick->SetPaletteBrick(MakePaletteBrick(database, designs[i], material).Get());
        placed.push_back(brick);
    }
    return placed;
}

} // namespace VARO::Testing
