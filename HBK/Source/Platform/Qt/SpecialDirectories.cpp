/*
 * Finds the desktop's special folders and hands them out as shared Directory objects.
 * GetNativePath turns an id and domain into a path from the environment, Qt or the executable's
 * location. GetSpecialDirectory looks in the cache under the lock and, on a miss, has
 * OpenSpecialDirectory open the folder through the storage root. SetSpecialDirectory writes to the
 * same cache, so an override is returned until it is replaced or Clear runs. Opening one folder
 * can ask for another, which is why the mutex is recursive.
 */
#include "Platform/Qt/SpecialDirectories.h"

#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Platform/Qt/QtStrings.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace VARO {

namespace {

// The values also choose the cache slots, two per id: music, 6, has slot 12 for the local domain
// and 13 for the user's. They must stay below kCount.
enum SpecialFolder : u32
{
    kApplicationFolder = 0,
    kTemporaryFolder = 1,
    kApplicationSupportFolder = 2,
    kDocumentsFolder = 3,
    kFavoritesFolder = 4,
    kPicturesFolder = 5,
    kMusicFolder = 6,
    kMoviesFolder = 7,
    kResourcesFolder = 8,
    kAssetsFolder = 9,
};

String FromNative(const char* text)
{
    return DecodeString(TextEncoding::UTF8, text, static_cast<u32>(std::strlen(text)));
}

String GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both come out as an empty string.
    return value != nullptr ? FromNative(value) : String();
}

String Child(const String& folder, const char* name)
{
    // An empty base stays empty, so a folder that could not be found does not turn into a path
    // made of the name alone.
    if (folder.IsEmpty())
        return String();
    String child = folder;
    if (!child.EndsWith(UniChar(u'/')))
        child += "/";
    child += name;
    return child;
}

String GetExecutableFolder()
{
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return String();
    // readlink writes no terminator; its return value is the only measure of the length.
    buffer.resize(static_cast<size_t>(length));
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return String();
    // Cuts off the program's name: "/opt/tool/run" gives "/opt/tool". For "/run" the slash itself
    // is kept, since the folder is the root.
    buffer.resize(slash == 0 ? 1 : slash);
    return FromNative(buffer.c_str());
}

// The XDG rules ignore relative values.
String GetDataHome()
{
    const String dataHome = GetEnvironment("XDG_DATA_HOME");
    if (dataHome.StartsWith(UniChar(u'/')))
        return dataHome;
    return Child(FromQString(QDir::homePath()), ".local/share");
}

String GetTemporaryFolder()
{
    const String folder = GetEnvironment("TMPDIR");
    // A relative TMPDIR is passed over like an unset one.
    return folder.StartsWith(UniChar(u'/')) ? folder : String("/tmp");
}

String GetSharedDataFolder()
{
    BasicArray<String> folders;
    GetEnvironment("XDG_DATA_DIRS").Split(UniChar(u':'), folders);
    for (const String& folder : folders)
    {
        // The first absolute entry wins: "share:/opt/share:/usr/share" gives "/opt/share".
        if (folder.StartsWith(UniChar(u'/')))
            return folder;
    }
    return String("/usr/local/share");
}

String GetStandardLocation(QStandardPaths::StandardLocation location)
{
    return FromQString(QStandardPaths::writableLocation(location));
}

// Resources and assets come with the program, so a missing one is reported as null rather than
// made as an empty folder.
bool OpensWithCreation(u32 id)
{
    return id != kResourcesFolder && id != kAssetsFolder;
}

RefPointer<Directory> OpenNative(const String& nativePath, bool create)
{
    // GetNativePath returns an empty path for an id without a folder in that domain; it becomes
    // null here.
    if (nativePath.IsEmpty())
        return nullptr;
    RefPointer<Directory> root = RootDirectory::Get();
    if (!root)
        return nullptr;
    return root->OpenDirectory(Platform::NativePathToPath(nativePath), create);
}

} // namespace

SpecialDirectories& SpecialDirectories::Get()
{
    static SpecialDirectories directories;
    return directories;
}

SpecialDirectories::~SpecialDirectories()
{
    Clear();
}

// Looks only at the system, never at the cache, so overrides do not show here. The domain matters
// only for application support, documents and favourites.
String SpecialDirectories::GetNativePath(u32 id, bool userDomain)
{
    switch (id)
    {
    case kApplicationFolder:
    case kResourcesFolder:
        return GetExecutableFolder();
    case kTemporaryFolder:
        return GetTemporaryFolder();
    case kApplicationSupportFolder:
        return userDomain ? GetDataHome() : GetSharedDataFolder();
    case kDocumentsFolder:
        return userDomain ? GetStandardLocation(QStandardPaths::DocumentsLocation) : String();
    case kFavoritesFolder:
        return userDomain ? Child(GetDataHome(), "Favorites") : String();
    case kPicturesFolder:
        return GetStandardLocation(QStandardPaths::PicturesLocation);
    case kMusicFolder:
        return GetStandardLocation(QStandardPaths::MusicLocation);
    case kMoviesFolder:
        return GetStandardLocation(QStandardPaths::MoviesLocation);
    case kAssetsFolder: {
        const String assets = GetEnvironment("KIVMAKER_ASSETS");
        return assets.IsEmpty() ? Child(GetExecutableFolder(), "Assets") : assets;
    }
    default:
        return String();
    }
}

RefPointer<Directory> SpecialDirectories::GetSpecialDirectory(u32 id, bool userDomain)
{
    if (id >= kCount)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The reference stays valid while opening fills other slots, because the cache is a fixed
    // array. A failed open leaves the slot null, so the next call tries again.
    RefPointer<Directory>& cached = cache[CacheIndex(id, userDomain)];
    if (!cached)
        cached = OpenSpecialDirectory(id, userDomain);
    return cached;
}

RefPointer<Directory> SpecialDirectories::OpenSpecialDirectory(u32 id, bool userDomain)
{
    if (id == kResourcesFolder)
    {
        RefPointer<Directory> resources = OpenNative(GetNativePath(id, userDomain), false);
        // Falls back to the application folder through the cache, so an override of that folder is
        // respected.
        return resources ? resources : GetSpecialDirectory(kApplicationFolder, true);
    }
    // Without the variable, assets are opened inside the cached resources folder and so follow an
    // override of it. That override must come before assets are first asked for, as a cached
    // assets folder is not opened again.
    if (id == kAssetsFolder && GetEnvironment("KIVMAKER_ASSETS").IsEmpty())
    {
        RefPointer<Directory> resources = GetSpecialDirectory(kResourcesFolder, true);
        return resources ? resources->OpenDirectory(String("Assets"), false) : nullptr;
    }
    return OpenNative(GetNativePath(id, userDomain), OpensWithCreation(id));
}

void SpecialDirectories::SetSpecialDirectory(u32 id, Directory* directory, bool userDomain)
{
    if (id >= kCount || directory == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    cache[CacheIndex(id, userDomain)] = directory;
}

void SpecialDirectories::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Goes from the last slot to the first, so assets are released before the resources folder
    // they may have been opened from. Counting one above the slot lets the unsigned index stop at
    // 0.
    for (u32 index = kCount * 2; index > 0; --index)
        cache[index - 1] = nullptr;
}

} // namespace VARO
