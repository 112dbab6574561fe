/*
 * Gives the process its desktop services, path text conversions and per-user folders on a POSIX
 * system. The installed callbacks, the application name and the logs override share one mutex.
 * Callbacks and the desktop provider are fetched under it but called after its release, so they
 * can call back into this object without deadlock. The folder getters build on each other: the
 * logs folder extends the user data folder, which ends in the application name.
 */
#include "Base/Platform.h"

#include "Base/BasicArray.h"
#include "Base/TextEncoding.h"

#include <cerrno>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace VARO {

namespace {

constexpr UniChar kSeparator = u'/';

String FromNative(const std::string& native)
{
    return DecodeString(TextEncoding::UTF8, native.data(), static_cast<u32>(native.size()));
}

String GetEnvironment(const char* name)
{
    // The result points into the environment itself, so it is converted to a String at once.
    const char* value = std::getenv(name);
    return value != nullptr ? FromNative(value) : String();
}

String GetHomeFolder()
{
    String home = GetEnvironment("HOME");
    if (home.IsEmpty())
    {
        // The user database supplies the home folder when HOME is unset or empty.
        if (const passwd* entry = getpwuid(getuid()))
            home = FromNative(entry->pw_dir != nullptr ? entry->pw_dir : "");
    }
    return home;
}

String GetWorkingFolder()
{
    std::string buffer(256, '\0');
    // getcwd reports ERANGE while the buffer is too small, so the size doubles from 256 to 512,
    // 1024 and on. Other failures, such as a deleted working folder, give an empty string.
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE)
            return String();
        buffer.resize(buffer.size() * 2);
    }
    // Cuts the buffer at the terminator; the unused rest would otherwise become part of the
    // string.
    buffer.resize(buffer.find('\0'));
    return FromNative(buffer);
}

// "~" and "~/x" name the home folder; "~user" is left alone.
String ExpandTilde(const String& path)
{
    if (!path.StartsWith(u'~') || (path.GetLength() > 1 && !path.IsCharAt(1, kSeparator)))
        return path;
    String expanded = GetHomeFolder();
    // Only the tilde is replaced, so "~/x" keeps its slash: "/home/me" plus "/x".
    expanded += path.SubString(1);
    return expanded;
}

// The components of an absolute path below the root, with "." and ".."
// resolved; ".." at the root stays at the root.
BasicArray<String> ResolveComponents(const String& absolutePath)
{
    BasicArray<String> pieces;
    absolutePath.Split(kSeparator, pieces);
    BasicArray<String> components;
    for (const String& piece : pieces)
    {
        // Empty pieces come from the leading slash and from doubled or trailing ones.
        if (piece.IsEmpty() || piece == String("."))
            continue;
        if (piece == String(".."))
        {
            // For "/a/../../b" the first ".." removes a, the second finds nothing to remove, and b
            // alone remains.
            if (!components.IsEmpty())
                components.RemoveLast();
            continue;
        }
        components.Append(piece);
    }
    return components;
}

} // namespace

Platform& Platform::Get()
{
    static Platform platform;
    return platform;
}

Platform::SpecialDirectoryProvider Platform::GetSpecialDirectoryProvider() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return specialDirectoryProvider;
}

void Platform::SetSpecialDirectoryProvider(SpecialDirectoryProvider provider)
{
    std::lock_guard<std::mutex> lock(mutex);
    specialDirectoryProvider = std::move(provider);
}

void Platform::SetSpecialDirectory(u32 id, Directory* directory, bool userDomain)
{
    // Copied so that the call below runs without the mutex, which is not recursive.
    SpecialDirectoryReplacer replacer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        replacer = specialDirectoryReplacer;
    }
    if (replacer)
        replacer(id, directory, userDomain);
}

void Platform::SetSpecialDirectoryReplacer(SpecialDirectoryReplacer replacer)
{
    std::lock_guard<std::mutex> lock(mutex);
    specialDirectoryReplacer = std::move(replacer);
}

DesktopProvider* Platform::GetDesktopProvider() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return desktopProvider;
}

bool Platform::OpenURL(const String& url)
{
    DesktopProvider* provider = GetDesktopProvider();
    return provider && provider->OpenURL(url);
}

bool Platform::OpenPathAsURL(const Path& path)
{
    DesktopProvider* provider = GetDesktopProvider();
    return provider && provider->OpenPathAsURL(path);
}

bool Platform::OpenFile(const Path& path, bool deactivate)
{
    DesktopProvider* provider = GetDesktopProvider();
    return provider && provider->OpenFile(path, deactivate);
}

void Platform::SetDesktopProvider(DesktopProvider* provider)
{
    std::lock_guard<std::mutex> lock(mutex);
    desktopProvider = provider;
}

String Platform::NativePathToPath(const String& nativePath)
{
    if (nativePath.IsEmpty())
        return String();
    String absolute = ExpandTilde(nativePath);
    if (!absolute.StartsWith(kSeparator))
    {
        String relative = absolute;
        absolute = GetWorkingFolder();
        absolute += "/";
        absolute += relative;
    }
    BasicArray<String> components = ResolveComponents(absolute);
    // The leading "file" marks an absolute path: "/a/./b/../c" becomes "file/a/c", and "/" becomes
    // "file".
    components.Insert(0, String("file"));
    String path;
    path.Join(kSeparator, components);
    return path;
}

String Platform::PathToNativePath(const String& path)
{
    BasicArray<String> pieces;
    path.Split(kSeparator, pieces);
    BasicArray<String> components;
    for (const String& piece : pieces)
    {
        if (!piece.IsEmpty())
            components.Append(piece);
    }
    if (components.IsEmpty())
        return String();
    String native;
    // Only a path under "file" becomes absolute: "file" alone gives "/", while "x//y" stays
    // relative as "x/y".
    if (components.GetFirst() == String("file"))
    {
        components.Erase(0);
        native.Join(kSeparator, components);
        native.Insert(0, String("/"));
        return native;
    }
    native.Join(kSeparator, components);
    return native;
}

String Platform::GetApplicationName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!applicationName.IsEmpty())
        return applicationName;
    // Until a name is set, the name the program was started under is used, without its folder.
    return FromNative(program_invocation_short_name);
}

void Platform::SetApplicationName(const String& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    applicationName = name;
}

String Platform::GetUserDataFolder() const
{
    String dataHome = GetEnvironment("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (!dataHome.StartsWith(kSeparator))
    {
        // An unset variable arrives as an empty string and takes this default too.
        dataHome = GetHomeFolder();
        dataHome += "/.local/share";
    }
    dataHome += "/VARO Company/";
    dataHome += GetApplicationName();
    return dataHome;
}

String Platform::GetLogsFolder() const
{
    {
        // The inner scope ends the lock before GetUserDataFolder, which locks the same mutex again
        // through GetApplicationName and would deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        if (!logsFolderOverride.IsEmpty())
            return logsFolderOverride;
    }
    String logs = GetUserDataFolder();
    logs += "/Logs";
    return logs;
}

void Platform::SetLogsFolder(const String& nativePath)
{
    std::lock_guard<std::mutex> lock(mutex);
    logsFolderOverride = nativePath;
}

void Platform::ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // Zero asks for as little spare memory as possible at the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace VARO
