#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <functional>
#include <mutex>

namespace VARO {

class Directory;
class Path;

// Opens URLs and files on the desktop; the platform layer installs one.
class DesktopProvider
{
public:
    virtual ~DesktopProvider() = default;
    virtual bool OpenURL(const String& url) = 0;
    virtual bool OpenPathAsURL(const Path& path) = 0;
    virtual bool OpenFile(const Path& path, bool deactivate) = 0;
};

// The operating-system services that the core library needs, one object per
// process. Folders as storage directories come from a provider that the
// storage or platform layer installs at start-up, since this library sits
// below them.
class Platform
{
public:
    // Reported as Mac OS X 10.6.0, so every "10.5 and later" path is taken.
    u32 systemVersionMajor = 10;
    u32 systemVersionMinor = 6;
    u32 systemVersionPatch = 0;

    using SpecialDirectoryProvider = std::function<RefPointer<Directory>(u32 id, bool userDomain)>;
    using SpecialDirectoryReplacer = std::function<void(u32 id, Directory* directory, bool userDomain)>;

    static Platform& Get();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Null without a provider, or when the provider cannot open the folder.
    // A template only so that this library never needs Directory complete.
    template <class DirectoryType = Directory>
    RefPointer<DirectoryType> GetSpecialDirectory(u32 id, bool userDomain)
    {
        const SpecialDirectoryProvider provider = GetSpecialDirectoryProvider();
        if (!provider)
            return RefPointer<DirectoryType>();
        return provider(id, userDomain);
    }
    SpecialDirectoryProvider GetSpecialDirectoryProvider() const;
    // An empty provider removes the installed one.
    void SetSpecialDirectoryProvider(SpecialDirectoryProvider provider);
    // Replaces a cached special folder (the start-up routine overrides some
    // from the preferences); does nothing without a replacer.
    void SetSpecialDirectory(u32 id, Directory* directory, bool userDomain);
    void SetSpecialDirectoryReplacer(SpecialDirectoryReplacer replacer);

    // False without an installed provider. The provider is not owned and
    // must outlive its installation; null removes it.
    bool OpenURL(const String& url);
    bool OpenPathAsURL(const Path& path);
    bool OpenFile(const Path& path, bool deactivate);
    void SetDesktopProvider(DesktopProvider* provider);

    // "/home/me/a.qbz" <-> "file/home/me/a.qbz". Pure text conversions: the
    // native path is made absolute against the working folder and "~", "."
    // and ".." are resolved; nothing is looked up on disk.
    static String NativePathToPath(const String& nativePath);
    static String PathToNativePath(const String& path);

    // The user data folder is "VARO Company/<application name>" under
    // $XDG_DATA_HOME (default ~/.local/share); its "Logs" folder holds the
    // trace log. Both are native paths and are not created here.
    String GetApplicationName() const;
    void SetApplicationName(const String& name);
    String GetUserDataFolder() const;
    String GetLogsFolder() const;
    // Replaces the "Logs" folder (tests); an empty path restores the default.
    void SetLogsFolder(const String& nativePath);

    // Gives the pages of freed memory back to the system, from every thread's heap. A heap
    // keeps what it freed for its own thread: after a model's load, what the reading and
    // loading threads freed would stay resident while the view allocates on its own.
    static void ReturnFreedMemory();

private:
    Platform() = default;

    DesktopProvider* GetDesktopProvider() const;

    mutable std::mutex mutex;
    SpecialDirectoryProvider specialDirectoryProvider;
    SpecialDirectoryReplacer specialDirectoryReplacer;
    DesktopProvider* desktopProvider = nullptr;
    String applicationName;
    String logsFolderOverride;
};

} // namespace VARO
