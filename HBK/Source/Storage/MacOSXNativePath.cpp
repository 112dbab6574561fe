/*
 * Does the native volume's work on absolute paths with POSIX and Linux calls, and keeps no state
 * between calls. It matches names to entries without regard to case, converts permission bits and
 * dates to the program's attributes and timestamps, and opens, removes, renames and replaces
 * entries. Most queries follow symbolic links, while name matching, removal and renaming look at
 * the entry itself. Failures come back as false, -1, 0 or an empty value, so a caller that must
 * tell a missing entry from a zero result asks Exists first.
 */
#include "Storage/MacOSXNativePath.h"

#include "Base/AString.h"
#include "Base/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

namespace {

constexpr s64 SecondsFrom1601To1970 = 11644473600LL;
// A timestamp counts units of 100 nanoseconds.
constexpr u64 UnitsPerSecond = 10000000ULL;
// Limits how many directories nftw holds open at once, not how deep a tree may be.
constexpr int OpenFilesForWalk = 32;

std::string ToNative(const String& name)
{
    const AString bytes = name.ToUTF8();
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Seconds east of UTC at that instant, daylight saving included. If the system cannot convert the
// time, it is treated as UTC.
s64 LocalOffset(s64 unixSeconds)
{
    const time_t at = static_cast<time_t>(unixSeconds);
    struct tm local = {};
    if (localtime_r(&at, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

// Deleting an entry needs write permission on its folder, so only folders are changed. A nonzero
// result ends the walk, here at the first entry that cannot be examined or read.
int MakeDirectoryWritable(const char* path, const struct stat* info, int type, struct FTW*)
{
    if (type == FTW_NS || type == FTW_DNR)
        return 1;
    if (type == FTW_D && chmod(path, (info->st_mode & 07777) | S_IWUSR) != 0)
        return 1;
    return 0;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    const int result = type == FTW_DP ? rmdir(path) : unlink(path);
    return result == 0 ? 0 : 1;
}

// The share bits grant the same access as the plain ones. The result for no access is -1 because
// O_RDONLY is itself 0.
int AccessFlags(const OpenMode& mode)
{
    const bool read = (mode & (ModeRead | ModeShareRead)) != 0;
    const bool write = (mode & (ModeWrite | ModeShareWrite)) != 0;
    if (read && write)
        return O_RDWR;
    if (read)
        return O_RDONLY;
    if (write)
        return O_WRONLY;
    return -1;
}

} // namespace

bool MacOSXNativePath::IsComponentName(const String& name)
{
    if (name.IsEmpty() || name == String(".") || name == String(".."))
        return false;
    // A slash would reach into another folder, and a zero character would cut the path short at
    // c_str().
    return name.Find(UniChar(u'/')) == String::npos && name.Find(UniChar(u'\0')) == String::npos;
}

std::string MacOSXNativePath::Append(const std::string& directory, const std::string& name)
{
    // Keeps the root from doubling its slash: "/" and "a" give "/a".
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

String MacOSXNativePath::DecodeName(const std::string& bytes)
{
    if (bytes.size() > UINT32_MAX)
        return String();
    return DecodeString(TextEncoding::UTF8, bytes.data(), static_cast<u32>(bytes.size()));
}

// An exact match wins without reading the folder. Otherwise a single entry equal apart from case
// is taken, and with none or several the path keeps the spelling asked for. With "Data.bin" and
// "DATA.BIN" present, "data.bin" gives a path that does not exist, so opening it fails while
// creating it makes a third entry.
std::string MacOSXNativePath::ResolveChild(const std::string& directory, const String& name,
                                           String* actualName)
{
    if (actualName != nullptr)
        *actualName = name;
    const std::string exact = Append(directory, ToNative(name));
    struct stat info;
    // lstat, so that a link counts as an entry even when its target is gone.
    if (lstat(exact.c_str(), &info) == 0)
        return exact;

    std::vector<std::string> names;
    if (!ReadNames(directory, names))
        return exact;
    const std::string* match = nullptr;
    for (const std::string& entry : names)
    {
        if (!DecodeName(entry).EqualsNoCase(name))
            continue;
        // Two entries that differ only in case: neither is "the" one.
        if (match != nullptr)
            return exact;
        // Points into `names`, which must not change until the match has been used.
        match = &entry;
    }
    if (match == nullptr)
        return exact;
    if (actualName != nullptr)
        *actualName = DecodeName(*match);
    return Append(directory, *match);
}

bool MacOSXNativePath::Exists(const std::string& path)
{
    struct stat info;
    // Follows links, so a link that leads nowhere does not exist here although ResolveChild finds
    // it.
    return stat(path.c_str(), &info) == 0;
}

bool MacOSXNativePath::IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MacOSXNativePath::IsSymbolicLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

u64 MacOSXNativePath::GetFileSize(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return 0;
    return static_cast<u64>(info.st_size);
}

Attributes MacOSXNativePath::ReadAttributes(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    // Only the owner's bits count, and the write bit gives two attributes: a file of mode 0644 is
    // readable, writable and removable.
    Attributes attributes = S_ISDIR(info.st_mode) ? AttributeDirectory : 0;
    if ((info.st_mode & S_IRUSR) != 0)
        attributes |= AttributeReadable;
    if ((info.st_mode & S_IWUSR) != 0)
        attributes |= AttributeWritable | AttributeRemovable;
    if ((info.st_mode & S_IXUSR) != 0)
        attributes |= AttributeExecutable;
    return attributes;
}

bool MacOSXNativePath::WriteAttributes(const std::string& path, const Attributes& attributes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    const bool isDirectory = (attributes & AttributeDirectory) != 0;
    // Clears the owner's three bits and keeps the rest. Mode 0644 with only AttributeReadable
    // becomes 0044, then 0444.
    mode_t permissions = info.st_mode & 07777 & ~static_cast<mode_t>(S_IRWXU);
    if ((attributes & AttributeReadable) != 0)
        permissions |= S_IRUSR;
    // Whether this is a folder is taken from the attributes passed in, not from the disk.
    // Removable alone gives write permission to a folder but not to a file.
    if ((attributes & AttributeWritable) != 0 || (isDirectory && (attributes & AttributeRemovable) != 0))
        permissions |= S_IWUSR;
    // A folder keeps its execute bit whatever is asked, since without it nothing inside can be
    // reached.
    if ((attributes & AttributeExecutable) != 0 || isDirectory)
        permissions |= S_IXUSR;
    return chmod(path.c_str(), permissions) == 0;
}

u64 MacOSXNativePath::UnixTimeToTimestamp(s64 unixSeconds)
{
    // Timestamps are in local time. One hour east of UTC, Unix time 0 becomes 11644477200 seconds,
    // or 116444772000000000 units; TimestampToUnixTime brings that back to 0.
    const s64 local = unixSeconds + LocalOffset(unixSeconds) + SecondsFrom1601To1970;
    // Instants at or before the start of 1601 become 0, which WriteTimes takes as no time.
    return local <= 0 ? 0 : static_cast<u64>(local) * UnitsPerSecond;
}

s64 MacOSXNativePath::TimestampToUnixTime(u64 timestamp)
{
    const s64 local = static_cast<s64>(timestamp / UnitsPerSecond) - SecondsFrom1601To1970;
    // The offset depends on the instant itself; a second pass settles it
    // except within the hour that a clock change skips or repeats.
    s64 unixSeconds = local - LocalOffset(local);
    return local - LocalOffset(unixSeconds);
}

bool MacOSXNativePath::ReadTimes(const std::string& path, Times& times)
{
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &info) != 0)
        return false;
    const u64 modification = UnixTimeToTimestamp(info.stx_mtime.tv_sec);
    // Not every file system keeps a creation date.
    const bool hasBirth = (info.stx_mask & STATX_BTIME) != 0;
    times.creationTime = hasBirth ? UnixTimeToTimestamp(info.stx_btime.tv_sec) : modification;
    times.modificationTime = modification;
    // The access date is not read; the modification date stands in for it.
    times.accessTime = modification;
    return true;
}

bool MacOSXNativePath::WriteTimes(const std::string& path, const Times& times)
{
    // Checked before the early return below, so a missing file fails even when there is no date to
    // set.
    if (!Exists(path))
        return false;
    // 0 is "no time": the date stays. A creation date cannot be set on POSIX.
    if (times.modificationTime == 0)
        return true;
    struct timespec stamps[2];
    stamps[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time alone; the second entry is the modification time.
    stamps[0].tv_nsec = UTIME_OMIT;
    stamps[1].tv_sec = static_cast<time_t>(TimestampToUnixTime(times.modificationTime));
    stamps[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path.c_str(), stamps, 0) == 0;
}

int MacOSXNativePath::OpenHandle(const std::string& path, const OpenMode& mode)
{
    const int access = AccessFlags(mode);
    if (access < 0)
        return -1;
    // Non-blocking so that opening a FIFO cannot hang; only regular files are kept.
    const int handle = open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (handle < 0)
        return -1;
    struct stat info;
    const bool writing = access != O_RDONLY;
    // Asks the open descriptor, not the path, so the check concerns the very file that was opened.
    // O_NONBLOCK is then cleared to give later reads and writes their ordinary blocking behaviour.
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || (writing && (info.st_mode & 0333) == 0) ||
        fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        close(handle);
        return -1;
    }
    return handle;
}

int MacOSXNativePath::CreateHandle(const std::string& path, const OpenMode& mode)
{
    const int access = AccessFlags(mode);
    if (access < 0)
        return -1;
    // O_EXCL fails on any entry of that name, even a link that leads nowhere, so nothing existing
    // is opened by mistake.
    return open(path.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
}

bool MacOSXNativePath::RemoveTree(const std::string& path, bool force)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0;
    // This first walk meets a folder before its contents and makes it writable, ready for the
    // second walk to empty it.
    if (force && nftw(path.c_str(), MakeDirectoryWritable, OpenFilesForWalk, FTW_PHYS) != 0)
        return false;
    // FTW_DEPTH reports a folder after its contents, so it is empty when rmdir reaches it.
    // FTW_PHYS removes links themselves and stays out of what they lead to. A failure stops the
    // walk, with earlier entries already gone.
    return nftw(path.c_str(), RemoveEntry, OpenFilesForWalk, FTW_DEPTH | FTW_PHYS) == 0;
}

bool MacOSXNativePath::Rename(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the file system or the kernel lacks RENAME_NOREPLACE. Any other,
    // such as an existing target, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse replacement itself.
    struct stat info;
    if (lstat(to.c_str(), &info) == 0)
        return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

namespace {

bool WriteWhole(int handle, const void* bytes, u64 count)
{
    const u8* source = static_cast<const u8*>(bytes);
    u64 total = 0;
    while (total < count)
    {
        // write may take fewer bytes than offered, so the loop continues from where it stopped. A
        // count of 0 writes nothing and succeeds.
        const ssize_t written = write(handle, source + total, count - total);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        total += static_cast<u64>(written);
    }
    return true;
}

bool SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The path must be absolute: "/d/a" gives "/d", and "/a" gives "/".
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = fsync(handle) == 0;
    close(handle);
    return synced;
}

// The new file gets what the old one had: its owner and group where the
// process may give them, and its permission bits (a private file must not
// become readable by others through a save).
bool TakeOverPermissions(int handle, const struct stat& old)
{
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(handle, old.st_uid, old.st_gid) != 0)
    {
        // Only a privileged process may give a file away; the bits still hold.
    }
    // Comes after fchown because a change of owner can clear the set-id bits.
    return fchmod(handle, old.st_mode & 07777) == 0;
}

} // namespace

// Writes the new content to a temporary neighbour, forces it to disk and renames it over the
// target, so the old content stays whole until the new one is complete. If only the final folder
// sync fails, the result is false although the new content is already in place.
bool MacOSXNativePath::ReplaceContents(const std::string& path, const void* bytes, u64 count)
{
    // A link is kept: what it leads to is replaced.
    std::string target = path;
    struct stat old;
    const bool hadTarget = lstat(path.c_str(), &old) == 0;
    if (hadTarget && S_ISLNK(old.st_mode))
    {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr)
            return false;
        target = resolved;
        std::free(resolved);
        // `old` described the link until now; the permissions to take over are those of its
        // target.
        if (stat(target.c_str(), &old) != 0)
            return false;
    }
    if (hadTarget && !S_ISREG(old.st_mode))
        return false;

    // In the same folder as the target, and so normally on the same file system, which rename
    // needs to replace it in one step.
    const std::string temporary = target + ".saving~";
    struct stat stale;
    // A leftover of an interrupted save is cleared away. Anything but a regular file stays, and
    // the exclusive open below then fails.
    if (lstat(temporary.c_str(), &stale) == 0 && S_ISREG(stale.st_mode))
        unlink(temporary.c_str());
    const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (handle < 0)
        return false;
    // Permissions are set before the first byte is written, so the content is never exposed under
    // wider ones. fsync comes before the rename, so the name cannot lead to data that has not
    // reached the disk.
    const bool written = (!hadTarget || TakeOverPermissions(handle, old)) &&
                         WriteWhole(handle, bytes, count) && fsync(handle) == 0;
    // Closed whether or not writing worked; close can still report a late write error, which also
    // stops the replacement.
    const bool closed = close(handle) == 0;
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder is on disk.
    return SyncFolderOf(target);
}

bool MacOSXNativePath::ReadNames(const std::string& path, std::vector<std::string>& names)
{
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return false;
    while (const dirent* entry = readdir(directory))
    {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    // A fixed order, so that of two names differing only in case the same one wins.
    std::sort(names.begin(), names.end());
    return true;
}

} // namespace VARO
