#include "ShippedLibrary.h"

#include "Physics/BulletBrickPhysics.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <filesystem>

namespace VARO::Testing {

ShippedLibrary::ShippedLibrary(PreferencesScope& preferences)
{
    RegisterStorageFactories();
    const std::filesystem::path database(KIVMAKER_SHIPPED_DATABASE);
    userData = OpenFolder(database.parent_path().string());
    preferences->values["userBrickDBDirName"] = String(database.filename().c_str());
    previousProvider = Platform::Get().GetSpecialDirectoryProvider();
    const std::string assets = KIVMAKER_ASSETS;
    Platform::Get().SetSpecialDirectoryProvider(
        [assets](u32 id, bool) { return id == 9 ? OpenFolder(assets) : RefPointer<Directory>(); });
}

ShippedLibrary::~ShippedLibrary()
{
    Platform::Get().SetSpecialDirectoryProvider(previousProvider);
}

RefPointer<Directory> ShippedLibrary::OpenFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

BaseBrickPhysics* ShippedLibrary::GetBrickPhysics()
{
    return BulletBrickPhysics::GetInstance();
}

} // namespace VARO::Testing
