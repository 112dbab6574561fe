#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <cstddef>
#include <cstdint>

namespace VARO {
namespace Fuzz {

// A folder of its own in the "memory" volume for one input, removed with
// everything in it at the end. Each folder has a new name, so nothing a
// reader cached for an earlier input (an open archive) is met again.
class FuzzMemoryFolder
{
public:
    FuzzMemoryFolder();
    ~FuzzMemoryFolder();
    FuzzMemoryFolder(const FuzzMemoryFolder&) = delete;
    FuzzMemoryFolder& operator=(const FuzzMemoryFolder&) = delete;

    Directory* Get() const { return folder.Get(); }
    // "memory/<folder>/<relative>", the way the program names files.
    String ProgramPath(const char* relative) const;
    // The path of a file directly in the folder.
    Path PathTo(const char* name) const;
    // Creates the file, and the folders on the way, with these bytes.
    bool WriteFile(const char* relative, const void* bytes, std::size_t size);

private:
    String name;
    RefPointer<Directory> folder;
};

} // namespace Fuzz
} // namespace VARO
