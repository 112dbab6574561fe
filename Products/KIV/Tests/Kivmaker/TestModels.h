#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelSaverQBZML4.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/StoredModelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

// Small models of the shipped brick library written by the tests themselves, in the
// program's formats, and the bricks of a model file read back.

namespace VARO {
namespace Testing {

constexpr u32 kTestRed = 21;

inline RefPointer<BrickDatabase> ShippedDatabase()
{
    RegisterStorageFactories();
    RefPointer<Directory> folder =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false);
    EXPECT_TRUE(folder) << KIVMAKER_SHIPPED_DATABASE;
    if (!folder)
        return nullptr;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    EXPECT_TRUE(database->Load(true, false));
    return database;
}

inline Matrix3D PlacedAt(const Vector3& position)
{
    Matrix3D placement;
    placement.SetTranslation(position);
    return placement;
}

// Three red bricks of the shipped library: two stacked 2x4s and a 2x2 beside them.
inline RefPointer<StorageScene2> RedBricksModel()
{
    RefPointer<BrickDatabase> database = ShippedDatabase();
    if (!database)
        return nullptr;
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    model->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    StoredModelBuilder builder(database.Get());
    builder.Add(*model, 3001, PlacedAt(Vector3(0.0f, 0.0f, 0.0f)), kTestRed);
    builder.Add(*model, 3001, PlacedAt(Vector3(0.0f, 0.96f, 0.0f)), kTestRed);
    builder.Add(*model, 3003, PlacedAt(Vector3(4.0f, 0.0f, 0.0f)), kTestRed);
    return model;
}

inline std::string QBZML5Document(const StorageScene2& model)
{
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    AString bytes;
    saver->WriteDocument(bytes, model);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// The document of the current format; empty when the library cannot be read.
inline std::string RedBricksDocument()
{
    const RefPointer<StorageScene2> model = RedBricksModel();
    return model ? QBZML5Document(*model) : std::string();
}

// The same bricks as an LDraw file: LDraw's red is 4, a stud 20 units, y points down.
inline std::string RedBricksLDraw()
{
    return "0 Red bricks\n"
           "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
           "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
           "1 4 80 0 0 1 0 0 0 1 0 0 0 1 3003.dat\n";
}

// The program's own form of a native path.
inline String NativeFile(const std::string& path)
{
    return Platform::NativePathToPath(String(path.c_str()));
}

// The document as the file named; a ".qbz" name puts it inside a QBZ archive (a zip with
// the model as its member "IMAGE100.QBZML"), which is written when its last holder lets go.
inline void WriteModelFile(const std::string& document, const std::string& path)
{
    if (!path.ends_with(".qbz"))
    {
        std::ofstream(path, std::ios::binary).write(document.data(), document.size());
        return;
    }
    RegisterStorageFactories();
    std::ofstream(path, std::ios::binary).flush();
    RefPointer<Directory> archive = RootDirectory::Get()->OpenDirectory(NativeFile(path), false);
    ASSERT_TRUE(archive) << path;
    const u64 size = document.size();
    RefPointer<File> member = archive->OpenFile(String("IMAGE100.QBZML"), ModeRead | ModeWrite, true, &size);
    ASSERT_TRUE(member && member->WriteAt(0, size, document.data(), nullptr)) << path;
}

// The red bricks in the older format (QBZML version 4).
inline void WriteOlderRedBricksFile(const std::string& path)
{
    const RefPointer<StorageScene2> model = RedBricksModel();
    ASSERT_TRUE(model);
    RegisterStorageFactories();
    std::ofstream(path, std::ios::binary).flush();
    Path target;
    ASSERT_TRUE(target.Append(NativeFile(path))) << path;
    ASSERT_TRUE(Make<ModelSaverQBZML4>()->Save(target, *model)) << path;
}

// A brick as it compares between files: its design and where its first bone stands,
// rounded to a hundredth.
using PlacedDesign = std::tuple<u32, long, long, long>;

// The bricks of a model file (a QBZ archive's model member, or the file itself) in any
// format the program reads, sorted; empty when it cannot be read.
inline std::vector<PlacedDesign> BricksOfFile(const std::string& path)
{
    RegisterStorageFactories();
    Path source;
    if (!source.Append(NativeFile(path)))
        return {};
    if (path.ends_with(".qbz"))
        source.Append(String("IMAGE100.QBZML"));
    StorageScene2 model;
    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(nullptr);
    std::vector<PlacedDesign> bricks;
    if (!loader->Load(source, model, 0))
        return bricks;
    const auto hundredths = [](float value) { return std::lround(value * 100.0f); };
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
    {
        Vector3 at;
        if (!brick->parts.IsEmpty() && !brick->parts[0]->bones.IsEmpty())
            at = brick->parts[0]->bones[0]->transformation.GetTranslation();
        bricks.emplace_back(brick->designID, hundredths(at.x), hundredths(at.y), hundredths(at.z));
    }
    std::sort(bricks.begin(), bricks.end());
    return bricks;
}

} // namespace Testing
} // namespace VARO
