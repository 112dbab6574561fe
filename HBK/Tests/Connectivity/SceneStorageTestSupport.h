/*
 * Sets up tests that load a stored scene tree into a live scene and look at what came out. The
 * fixture holds the tree, the world it is loaded into, and the maps and lists that a load fills.
 * Two program-wide hooks are swapped for the length of a test: the snapshot writer, which then
 * only records what it is given, and the provider of special directories, which then leads to a
 * temporary folder. Both are saved in SetUp and put back in TearDown, so a test that overrides
 * either method must call the base one.
 */
#pragma once

#include "Base/Platform.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "LibrarySceneSupport.h"
#include "Storage/Path.h"
#include "Support/StoredModelSupport.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

// What the snapshot writer was handed, kept past the call.
struct WrittenSnapshot
{
    // The materials hold one entry for each part, flat across the bricks in stored order: two
    // bricks of two parts each give four entries, not two.
    std::string path;
    std::vector<u32> designs;
    std::vector<std::vector<u32>> materials;
    std::vector<std::string> metas;
    int count = 0;
};

// The writer is a free function with no object to write into, so its record lives in this one
// static, shared by all tests of the program. SetUp resets it, or a test would see the previous
// one's snapshot.
inline WrittenSnapshot& Written()
{
    static WrittenSnapshot written;
    return written;
}

// Copies what it needs, since the scene and path are only borrowed for the call. The lists are
// emptied first while the count goes on: after two snapshots the count is 2 and the lists describe
// the second alone.
inline bool RecordSnapshot(const StorageScene2& stored, const Path& path)
{
    WrittenSnapshot& written = Written();
    ++written.count;
    written.path = path.GetString(true).ToUTF8().GetData();
    written.designs.clear();
    written.materials.clear();
    written.metas.clear();
    for (const RefPointer<StorageScene2::Brick>& brick : stored.bricks)
    {
        written.designs.push_back(brick->designID);
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
            written.materials.emplace_back(part->materials.begin(), part->materials.end());
    }
    // A meta becomes "name=value" from its first attribute, so each meta in a recorded scene needs
    // at least one.
    for (const StorageScene2::Meta& meta : stored.metas)
        written.metas.push_back(std::string(meta.name.ToUTF8().GetData()) + "=" +
                                meta.attributes[0].value.ToUTF8().GetData());
    return true;
}

// Records the progress and answers false at the report numbered stopAt (from 1).
struct RecordingCallback : Scene::LoadCallback
{
    // Refuses just the stored brick set as refused, yet still lists it as created. While refused
    // is null, every real brick is accepted.
    bool OnBrickCreated(const StorageScene2::Brick* stored, Brick*) override
    {
        created.push_back(stored);
        return refused != stored;
    }
    bool OnProgress(u32 percent) override
    {
        reports.push_back(percent);
        // The report is counted before the comparison, so the size is at least 1 here and a stopAt
        // of 0 never stops. With stopAt at 2 the answers are true, false, then true again.
        return reports.size() != stopAt;
    }
    std::vector<const StorageScene2::Brick*> created;
    std::vector<u32> reports;
    std::size_t stopAt = 0;
    const StorageScene2::Brick* refused = nullptr;
};

class SceneStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Written() = WrittenSnapshot();
        previousWriter = Scene::GetSnapshotWriter();
        Scene::SetSnapshotWriter(&RecordSnapshot);
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        // Captured by value, so the provider has its own copy of the path and reads nothing from
        // the fixture.
        const std::string native = support.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != 2)
                return RefPointer<Directory>();
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())),
                                                       false);
        });
    }

    void TearDown() override
    {
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        Scene::SetSnapshotWriter(previousWriter);
    }

    // The maps and lists are passed as they stand: a second load in one test starts with whatever
    // the first left in them.
    bool Load(Scene::LoadCallback* callback = nullptr)
    {
        return world.scene->LoadFromStorageScene(*tree, maps, unplaceable, missing, GetLibraryDatabase(),
                                                 callback, nullptr);
    }

    // Gives bare pointers that compare directly with those of RecordingCallback, keeping order and
    // duplicates. They own nothing, so the list or the tree must outlive them.
    static std::vector<const StorageScene2::Brick*> Listed(const Scene::StoredBrickList& list)
    {
        std::vector<const StorageScene2::Brick*> out;
        for (const RefPointer<StorageScene2::Brick>& brick : list)
            out.push_back(brick.Get());
        return out;
    }

    // Every map entry names something the scene holds.
    void ExpectMapsNameOnlyPlacedObjects()
    {
        const BasicArray<RefPointer<Brick>>& bricks = world.scene->GetBricks();
        for (const auto& [stored, brick] : maps.bricks)
            EXPECT_TRUE(bricks.Contains(RefPointer<Brick>(brick)));
        // A part is looked up through its brick, because the scene lists bricks and not parts.
        for (const auto& [stored, part] : maps.parts)
            EXPECT_TRUE(bricks.Contains(RefPointer<Brick>(part->GetBrick())));
        for (const auto& [stored, element] : maps.bones)
            EXPECT_TRUE(world.scene->GetPrimitiveElements().Contains(RefPointer<PrimitiveElement>(element)));
    }

    // Takes the elements from the scene and not from the world's own list, so that those made by a
    // load are checked.
    std::vector<std::string> Faults()
    {
        std::vector<PrimitiveElement*> elements;
        for (const RefPointer<PrimitiveElement>& element : world.scene->GetPrimitiveElements())
            elements.push_back(element.Get());
        return ConnectivityInvariants::Check(*world.scene, elements);
    }

    LibraryScene world;
    StoredModelBuilder builder{GetLibraryDatabase()};
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    StorageToSceneMaps maps;
    Scene::StoredBrickList unplaceable;
    Scene::StoredBrickList missing;
    TemporaryFolder support{"support"};

private:
    Scene::SnapshotWriter previousWriter = nullptr;
    Platform::SpecialDirectoryProvider previousProvider;
};

} // namespace VARO::Testing
