/*
 * Gives instruction tests a real scene to work on, built from stored models. One scene type uses
 * the shipped brick library, the other writes a small library of its own into a temporary folder
 * and loads that. Both go the same way: a tree of stored bricks, parts and bones is put together,
 * the scene is loaded from it, and maps then lead from each stored brick to its scene brick. Both
 * clear and release the scene before the creator that made it.
 */
#pragma once

#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {

// The shipped brick library, loaded once for the whole run.
inline BrickDatabase* GetShippedLibrary()
{
    // A local static, so the first caller pays for the load and later callers get the same
    // database. A failed load is reported in the test that asked first, and the later ones then
    // work with whatever was loaded.
    static RefPointer<BrickDatabase> database = [] {
        // Comes before the directory is opened, as in the own-library scene below, since reading
        // the library goes through the storage layer.
        RegisterStorageFactories();
        RefPointer<BrickDatabase> loaded(new BrickDatabase(
            RootDirectory::Get()
                ->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false)
                .Get()));
        EXPECT_TRUE(loaded->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders()));
        return loaded;
    }();
    return database.Get();
}

inline Matrix3D PlacedAt(const Vector3& position)
{
    Matrix3D placement;
    placement.SetTranslation(position);
    return placement;
}

// A scene of the shipped library, on fake physics unless given a kit, filled from stored
// models as the model-loading thread fills it.
struct InstructionScene
{
    explicit InstructionScene(InterfacePointer<BaseBrickPhysics> kit =
                                  InterfacePointer<BaseBrickPhysics>::Adopt(new FakeBrickPhysics))
        : physics(std::move(kit))
    {
        creator = new BrickConnect(physics.Get(), GetShippedLibrary());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }
    // The scene is emptied and released first, while its creator and the physics are still there.
    ~InstructionScene()
    {
        scene->Clear();
        scene->FinalRelease();
        creator->FinalRelease();
    }

    // A stored brick of every part of the design (one part for a design that is no
    // assembly), its bones where the library puts them at placement.
    StorageScene2::Brick* Add(StorageScene2& tree, u32 designID, const Matrix3D& placement)
    {
        BrickDatabase* database = GetShippedLibrary();
        RefPointer<StorageScene2::Brick> brick(new StorageScene2::Brick);
        brick->designID = designID;
        // The tree takes a reference here, which keeps the brick alive after the local pointer
        // goes. The returned plain pointer is good for as long as the tree holds the brick.
        tree.bricks.Append(brick);
        BasicArray<BrickDatabase::Part> parts;
        if (const BrickDatabase::Brick* entry = database->GetBrick(designID))
            parts = entry->parts;
        // Covers both a design the database has no brick entry for and an entry without parts.
        // Either way one part is made up, with the design number of the brick itself.
        if (parts.IsEmpty())
        {
            // A design of one part, its bones as the primitive places them.
            const Primitive* primitive = database->GetPrimitive(designID);
            EXPECT_TRUE(primitive) << designID;
            BrickDatabase::Part only;
            only.designID = designID;
            // An unknown design has failed the expectation above, but the test runs on, so the
            // null check is needed here. The part then has no bones.
            for (u32 k = 0; primitive && k < primitive->GetBoneCount(); ++k)
                only.boneTransforms.Append(primitive->GetBone(k).transformation);
            parts.Append(only);
        }
        for (const BrickDatabase::Part& part : parts)
        {
            RefPointer<StorageScene2::Part> stored(new StorageScene2::Part(part.designID));
            stored->brick = brick.Get();
            const Primitive* primitive = database->GetPrimitive(part.designID);
            // A part has at least one material: with 0 or 1 decoration faces, or no primitive, it
            // gets one, and with 3 faces it gets three, each set to 21.
            const u32 surfaces = primitive && primitive->GetDecorationFaceCount() > 1
                                     ? primitive->GetDecorationFaceCount()
                                     : 1;
            stored->materials.Resize(surfaces, 21);
            for (const Matrix3D& bone : part.boneTransforms)
            {
                RefPointer<StorageScene2::Bone> storedBone(new StorageScene2::Bone);
                // The library gives bones relative to the brick, so the placement is applied to
                // each of them. An identity placement leaves them as the library has them.
                storedBone->transformation = placement * bone;
                storedBone->part = stored.Get();
                stored->bones.Append(storedBone);
            }
            brick->parts.Append(stored);
        }
        return brick.Get();
    }

    // Fills the empty scene from the tree; every stored brick must be placed.
    void Load(const StorageScene2& tree)
    {
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        // A failed assertion only leaves Load, not the test that called it. A caller that must not
        // go on has to check for that itself, for instance with ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(scene->LoadFromStorageScene(tree, maps, unplaceable, missing, GetShippedLibrary(),
                                                nullptr, nullptr));
        EXPECT_EQ(unplaceable.GetSize(), 0u);
        EXPECT_EQ(missing.GetSize(), 0u);
    }

    // Gives null for a stored brick that the load did not place, and for every brick before Load
    // has filled the maps.
    Brick* BrickOf(const StorageScene2::Brick* stored) const
    {
        Brick* const* brick = maps.bricks.Lookup(stored);
        return brick ? *brick : nullptr;
    }

    // Declared first and so destroyed last: the creator was given a plain pointer to it.
    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
    StorageToSceneMaps maps;
};

// A library of the test's own primitives (design number to primitive file text), and a
// scene on it with single-part bricks: by default one per design, each at its own place.
struct OwnLibraryScene
{
    struct Placed
    {
        u32 design;
        Vector3 place;
    };

    // Hands over to the constructor below with one brick per design and fake physics.
    explicit OwnLibraryScene(const std::map<u32, std::string>& primitives)
        : OwnLibraryScene(primitives, EachDesignApart(primitives),
                          InterfacePointer<BaseBrickPhysics>::Adopt(new FakeBrickPhysics))
    {
    }

    // The order is fixed: primitive files are written, the database reads them, the creator is
    // built on the database, and only then is the scene filled from the tree.
    OwnLibraryScene(const std::map<u32, std::string>& primitives, const std::vector<Placed>& bricks,
                    InterfacePointer<BaseBrickPhysics> kit)
        : physics(std::move(kit))
    {
        // Needed here as well, since a test may use this scene without ever asking for the shipped
        // library.
        RegisterStorageFactories();
        std::filesystem::create_directories(folder.Native() + "/Primitives");
        // The stream is a temporary, so each file is written out and closed at the end of its
        // statement, before the database reads the folder.
        for (const auto& [design, text] : primitives)
            std::ofstream(folder.Native() + "/Primitives/" + std::to_string(design) + ".xml") << text;
        database = new BrickDatabase(
            RootDirectory::Get()
                ->OpenDirectory(Platform::NativePathToPath(String(folder.Native().c_str())), false)
                .Get());
        EXPECT_TRUE(database->Load(true, false));
        creator = new BrickConnect(physics.Get(), database.Get());
        scene = creator->CreateSceneWithPhysics(nullptr);
        for (const Placed& placed : bricks)
        {
            RefPointer<StorageScene2::Brick> stored(new StorageScene2::Brick);
            stored->designID = placed.design;
            RefPointer<StorageScene2::Part> part(new StorageScene2::Part(placed.design));
            // The stored part and bone point back to their owners, and these links are set by hand
            // before the tree is loaded.
            part->brick = stored.Get();
            part->materials.Append(21);
            RefPointer<StorageScene2::Bone> bone(new StorageScene2::Bone);
            bone->part = part.Get();
            bone->transformation = PlacedAt(placed.place);
            part->bones.Append(bone);
            stored->parts.Append(part);
            tree->bricks.Append(stored);
        }
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        EXPECT_TRUE(
            scene->LoadFromStorageScene(*tree, maps, unplaceable, missing, database.Get(), nullptr, nullptr));
        // Each brick has one part with one bone, so the scene must hold as many elements as bricks
        // were given. A design placed twice counts twice.
        EXPECT_EQ(scene->GetPrimitiveElements().GetSize(), bricks.size());
    }
    ~OwnLibraryScene()
    {
        scene->Clear();
        scene->FinalRelease();
        creator->FinalRelease();
    }

    // Puts the bricks in a row along x, 10 apart and in rising design order, as the map sorts
    // them: designs 5 and 9 land at x = 10 and x = 20.
    static std::vector<Placed> EachDesignApart(const std::map<u32, std::string>& primitives)
    {
        std::vector<Placed> bricks;
        float x = 10.0f;
        for (const auto& entry : primitives)
        {
            bricks.push_back({entry.first, Vector3(x, 0.0f, 0.0f)});
            x += 10.0f;
        }
        return bricks;
    }

    // The only element of the index-th brick, in the order the bricks were given.
    PrimitiveElement* ElementOf(u32 index) const
    {
        // The index goes through the tree, which keeps the given order. The result is null for a
        // brick that was not placed, but the index itself must be within the tree.
        Brick* const* brick = maps.bricks.Lookup(tree->bricks[index].Get());
        return brick ? (*brick)->GetParts()[0]->GetElements()[0].Get() : nullptr;
    }

    // Declared first, so the folder is removed only after the database that was opened on it is
    // gone.
    Testing::TemporaryFolder folder{"biownlibrary"};
    RefPointer<BrickDatabase> database;
    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
    // Kept for the life of the scene because the maps are looked up by the addresses of its
    // bricks.
    RefPointer<StorageScene2> tree = RefPointer<StorageScene2>(new StorageScene2);
    StorageToSceneMaps maps;
};

// A primitive file of one bone whose box runs from the origin to size, without a main group.
inline std::string BlockPrimitive(const Vector3& size)
{
    // Writes six decimals, so a width of 2 becomes "2.000000".
    const auto number = [](float value) { return std::to_string(value); };
    // Only the bounding box follows the size. The collision box, the mass and its centre are the
    // same for every block, so a test that depends on them cannot vary them here.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
           "<Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"" +
           number(size.x) + "\" maxY=\"" + number(size.y) + "\" maxZ=\"" + number(size.z) +
           "\"/></Bounding>"
           "<Collision><Box sX=\"0.4\" sY=\"0.4\" sZ=\"0.4\" tx=\"0.5\" ty=\"0.5\" tz=\"0.5\"/></Collision>"
           "<PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0.5,0\" mass=\"1\"/>"
           "</VAROPrimitive>";
}

} // namespace VARO::Testing
