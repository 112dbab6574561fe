#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <mutex>

namespace VARO {

class Directory;

// The special folders by id, as storage directories of the native volume,
// cached per id and domain. On Linux:
//   0 application folder: the executable's folder
//   1 temporary folder: $TMPDIR, else /tmp
//   2 Application Support: $XDG_DATA_HOME (default ~/.local/share); the
//     local domain: the first folder of $XDG_DATA_DIRS (default /usr/local/share)
//   3 documents, 5 pictures, 6 music, 7 movies: the user's XDG folders
//   4 favourites: "Favorites" in folder 2
//   8 resources: the executable's folder, never created
//   9 assets: $KIVMAKER_ASSETS, else "Assets" in folder 8; never created
// Documents and favourites have no machine-wide folder: null in the local domain.
class SpecialDirectories
{
public:
    static constexpr u32 kCount = 10;

    static SpecialDirectories& Get();

    SpecialDirectories(const SpecialDirectories&) = delete;
    SpecialDirectories& operator=(const SpecialDirectories&) = delete;

    // Null when the folder cannot be had; failures are not cached.
    RefPointer<Directory> GetSpecialDirectory(u32 id, bool userDomain);
    // Replaces the cached folder (the start-up routine's overrides); null and
    // unknown ids are ignored.
    void SetSpecialDirectory(u32 id, Directory* directory, bool userDomain);
    // Drops every cached folder, so they do not outlive the storage tree
    // they were opened from.
    void Clear();

    // The native path of a folder, or empty when it has none.
    static String GetNativePath(u32 id, bool userDomain);

private:
    SpecialDirectories() = default;
    ~SpecialDirectories();

    RefPointer<Directory> OpenSpecialDirectory(u32 id, bool userDomain);
    static u32 CacheIndex(u32 id, bool userDomain) { return id * 2 + (userDomain ? 1 : 0); }

    std::recursive_mutex mutex;
    RefPointer<Directory> cache[kCount * 2];
};

} // namespace VARO
