/*
 * Splits a path into its directory and its name and has the directory replace that file, refusing
 * a path without either.
 */
#include "Resources/ResourceFiles.h"

#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

bool ReplaceFileContents(const Path& path, const void* bytes, u32 count)
{
    const RefPointer<Directory>& directory = path.GetDirectory();
    const String& name = path.GetName();
    if (!directory || name.IsEmpty())
        return false;
    return directory->ReplaceElementFile(name, bytes, count);
}

} // namespace VARO
