/*
 * Walks a directory tree depth first, reading each file in chunks and counting the file entries.
 * ReadTree starts ReadFolder at depth 0, and ReadFolder calls itself for sub-folders and ReadFile
 * for the rest. After its listing is done, a folder is gone through once more with its own
 * iteration.
 */
#include "Support/FuzzTreeReader.h"

#include "Storage/Attributes.h"
#include "Storage/File.h"
#include "Support/FuzzTarget.h"

#include <vector>

namespace VARO {
namespace Fuzz {

u32 FuzzTreeReader::ReadTree(Directory* root)
{
    return ReadFolder(root, 0);
}

u32 FuzzTreeReader::ReadFolder(Directory* folder, u32 depth)
{
    // The root has depth 0, so folders at depths 0 to 63 are listed and one at 64 adds no files.
    if (depth >= MaximumDepth)
        return 0;
    BasicSet<Descriptor> listing;
    folder->List(String("*"), listing);
    u32 files = 0;
    for (const Descriptor& entry : listing)
    {
        if ((entry.attributes & AttributeDirectory) != 0)
        {
            if (RefPointer<Directory> child = folder->OpenDirectory(entry.name, false))
                files += ReadFolder(child.Get(), depth + 1);
        }
        else
        {
            ReadFile(folder, entry.name);
            // Counts the entry even when ReadFile could not open it, as ReadFile reports nothing
            // back.
            ++files;
        }
    }
    // The iteration the program uses for bulk reads must agree with the listing.
    folder->BeginIteration();
    for (; !folder->IsAtEnd(); folder->NextFile())
        folder->OpenCurrentFile(ModeRead, nullptr);
    folder->EndIteration();
    return files;
}

void FuzzTreeReader::ReadFile(Directory* folder, const String& name)
{
    RefPointer<File> file = folder->OpenFile(name, ModeRead, false, nullptr);
    if (!file)
        return;
    constexpr u64 chunkSize = 64 * 1024;
    std::vector<u8> chunk(chunkSize);
    std::vector<u8> start;
    const u64 size = file->GetSize();
    // The last chunk is cut to what remains: 150000 bytes are read as 65536, 65536 and 18928.
    for (u64 position = 0; position < size; position += chunkSize)
    {
        const u64 count = size - position < chunkSize ? size - position : chunkSize;
        if (!file->ReadAt(position, count, chunk.data(), nullptr))
            return;
        // Later chunks overwrite the buffer, so the first is kept for the comparison at the end.
        if (position == 0)
            start.assign(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Reading a file again gives the same bytes: decompression state is not left behind.
    std::vector<u8> again(start.size());
    if (!again.empty() && file->ReadAt(0, again.size(), again.data(), nullptr))
        Check(again == start, "a second read of a file gives the bytes of the first");
}

} // namespace Fuzz
} // namespace VARO
