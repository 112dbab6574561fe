#pragma once

#include "Base/String.h"
#include "Storage/Attributes.h"
#include "Storage/OpenMode.h"
#include "Storage/Times.h"

#include <string>
#include <vector>

namespace VARO {

// The POSIX calls behind the native volume, on native paths (UTF-8 bytes).
class MacOSXNativePath
{
public:
    // Whether `name` can be one component of a native path: not empty, not
    // "." or "..", without "/" or NUL.
    static bool IsComponentName(const String& name);

    // `directory` with `name` appended as one component.
    static std::string Append(const std::string& directory, const std::string& name);
    // The path of the child `name` of `directory`. When no entry has exactly
    // that name, the one entry whose name matches without case is taken (names
    // compare without case throughout the program). `actualName`, when given,
    // receives the name of the entry found (or `name`).
    static std::string ResolveChild(const std::string& directory, const String& name,
                                    String* actualName = nullptr);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    static bool IsSymbolicLink(const std::string& path);
    static u64 GetFileSize(const std::string& path);

    static Attributes ReadAttributes(const std::string& path);
    [[nodiscard]] static bool WriteAttributes(const std::string& path, const Attributes& attributes);
    [[nodiscard]] static bool ReadTimes(const std::string& path, Times& times);
    [[nodiscard]] static bool WriteTimes(const std::string& path, const Times& times);

    // An open descriptor of the regular file at `path`, or -1. Read access
    // with ModeRead or ModeShareRead, write access with ModeWrite or
    // ModeShareWrite; write access needs a write or execute permission bit.
    // Never creates or truncates.
    static int OpenHandle(const std::string& path, const OpenMode& mode);
    // Creates the file only when nothing is at `path`, and opens it.
    static int CreateHandle(const std::string& path, const OpenMode& mode);

    // Removes the element with everything below it; symbolic links are
    // removed, never followed. With force, directories below are made
    // writable first.
    static bool RemoveTree(const std::string& path, bool force);
    static bool Rename(const std::string& from, const std::string& to);
    // Replaces the file at `path` (or makes it) with the bytes so that a crash
    // at any moment leaves either the old or the new file whole: a temporary
    // file in the same folder is written, flushed, given the old file's
    // permissions and renamed over the old one, then the folder is flushed.
    // On failure the old file is untouched and the temporary file is gone.
    [[nodiscard]] static bool ReplaceContents(const std::string& path, const void* bytes, u64 count);

    // Entry names of a directory, without "." and ".."; false when it cannot be read.
    [[nodiscard]] static bool ReadNames(const std::string& path, std::vector<std::string>& names);
    static String DecodeName(const std::string& bytes);

    // Times on this volume: 100-ns units since 1601 in the local time zone.
    static u64 UnixTimeToTimestamp(s64 unixSeconds);
    static s64 TimestampToUnixTime(u64 timestamp);
};

} // namespace VARO
