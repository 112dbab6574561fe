/*
 * Decides once, on construction, whether a path is a container, derives the paths of its members
 * from that answer, and reads a file whole under a size limit.
 */
#include "Plugins/QbzModelFile.h"

#include "Storage/Directory.h"
#include "Storage/File.h"

#include <vector>

namespace VARO {

QbzModelFile::QbzModelFile(const Path& path) : file(path)
{
    container = file.OpenDirectory(false) != nullptr;
}

Path QbzModelFile::ModelPath() const
{
    Path model = file;
    if (container)
        model.Append(String(ModelMember));
    return model;
}

bool QbzModelFile::MemberPath(const char* member, Path& out) const
{
    if (!container)
        return false;
    // Built in a copy, so out keeps its value when the member is missing.
    Path inside = file;
    if (!inside.Append(String(member)) || !inside.FileExists())
        return false;
    out = inside;
    return true;
}

bool QbzModelFile::ReadWhole(const Path& path, u64 maximumBytes, AString& bytes)
{
    RefPointer<File> opened = path.OpenFile(ModeRead, false);
    if (!opened)
        return false;
    const u64 size = opened->GetSize();
    if (size > maximumBytes)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    u64 done = 0;
    // A short read counts as failure, so bytes never receives part of a file.
    if (size > 0 && (!opened->ReadAt(0, size, buffer.data(), &done) || done != size))
        return false;
    bytes = AString(buffer.data(), static_cast<u32>(size));
    return true;
}

} // namespace VARO
