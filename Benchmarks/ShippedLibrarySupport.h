#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <cstdio>
#include <cstdlib>

namespace VARO {

// The brick library as the application ships it: the built "db.zok" beside the assets,
// loaded once. A benchmark without it has nothing to measure: the run ends.
inline BrickDatabase* ShippedLibraryDatabase()
{
    static RefPointer<BrickDatabase> database = [] {
        RegisterStorageFactories();
        RefPointer<Directory> assets = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_LIBRARY_FOLDER)), false);
        RefPointer<Directory> archive =
            assets ? assets->OpenDirectory(String("db"), false) : RefPointer<Directory>();
        RefPointer<BrickDatabase> loaded(archive ? new BrickDatabase(archive.Get()) : nullptr);
        if (!loaded || !loaded->Load(true, false))
        {
            std::fprintf(stderr, "no brick library in %s\n", KIVMAKER_LIBRARY_FOLDER);
            std::exit(1);
        }
        return loaded;
    }();
    return database.Get();
}

// A brick of one part of the shipped design, every bone placed, in no scene yet.
inline RefPointer<Brick> MakeShippedBrick(BrickConnect& creator, u32 designID, const Matrix3D& placement)
{
    Primitive* primitive = ShippedLibraryDatabase()->GetPrimitive(designID);
    RefPointer<Brick> brick(creator.CreateBrick(designID));
    RefPointer<Part> part(creator.CreatePart(primitive));
    part->SetBrick(brick.Get());
    for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
    {
        RefPointer<PrimitiveElement> element(
            creator.CreatePrimitiveElement(primitive, bone, placement * primitive->GetBone(bone).transformation));
        part->SetElement(bone, element.Get());
    }
    return brick;
}

} // namespace VARO
