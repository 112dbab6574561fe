/*
 * Serves file calls from a memory node: the handle keeps just its own 32-bit position, while
 * bytes, size, attributes and times live in the node and are seen by other handles on it. The
 * constructor and destructor bracket the handle's life in the node's open counts. Reads and writes
 * at an offset seek first and then take the sequential path, so they move the position too.
 */
#include "Storage/MemoryFile.h"

#include "Storage/MemoryDirectoryNode.h"

#include <algorithm>

namespace VARO {

MemoryFile::MemoryFile(const String& elementName, Directory* parentDirectory, const OpenMode& openMode,
                       MemoryDirectoryNode* memoryNode)
    : File(elementName, parentDirectory, openMode), node(memoryNode)
{
    // Only counts the handle; whether its mode may join the handles already open is not tested
    // here.
    memoryNode->CountOpen(openMode);
}

MemoryFile::~MemoryFile()
{
    node->CountClose(mode);
}

bool MemoryFile::SetAttributes(const Attributes& attributes)
{
    node->attributes = attributes;
    return true;
}

Attributes MemoryFile::GetAttributes()
{
    return node->attributes;
}

bool MemoryFile::SetTimes(const Times& times)
{
    node->times = times;
    return true;
}

Times MemoryFile::GetTimes()
{
    return node->times;
}

bool MemoryFile::DoReadAt(u64 at, u64 size, void* buffer, u64* done)
{
    SetDone(done, 0);
    if (!Seek(at))
        return false;
    return Read(size, buffer, done);
}

bool MemoryFile::DoWriteAt(u64 at, u64 size, const void* data, u64* done)
{
    SetDone(done, 0);
    if (!Seek(at))
        return false;
    return Write(size, data, done);
}

bool MemoryFile::DoRead(u64 size, void* buffer, u64* done)
{
    SetDone(done, 0);
    // Another handle may have shrunk the node below this position; without the test the
    // subtraction below would wrap.
    if ((mode & ModeRead) == 0 || position > node->GetSize())
        return false;
    if (size == 0)
        return true;
    // With 10 bytes in the node, position 8 and size 5, count is 2: two bytes are copied, done
    // becomes 2 and the result is false.
    const u32 count = static_cast<u32>(std::min<u64>(size, node->GetSize() - position));
    node->ReadBytes(position, count, buffer);
    position += count;
    SetDone(done, count);
    return count == size;
}

bool MemoryFile::DoWrite(u64 size, const void* data, u64* done)
{
    SetDone(done, 0);
    if ((mode & ModeWrite) == 0 || position > node->GetSize() || position + size > UINT32_MAX)
        return false;
    if (size == 0)
        return true;
    // Growth comes before the copy; if it is refused, nothing is written and done stays 0.
    if (position + size > node->GetSize() && !SetSize(position + size))
        return false;
    node->WriteBytes(position, static_cast<u32>(size), data);
    position += static_cast<u32>(size);
    SetDone(done, size);
    return true;
}

u64 MemoryFile::DoGetSize()
{
    return node->GetSize();
}

bool MemoryFile::DoSetSize(u64 size)
{
    if ((mode & ModeWrite) == 0 || size > UINT32_MAX)
        return false;
    if (!node->Resize(static_cast<u32>(size)))
        return false;
    // Only this handle's position is pulled back to the new end.
    position = std::min(position, static_cast<u32>(size));
    return true;
}

u64 MemoryFile::DoGetPosition()
{
    return position;
}

bool MemoryFile::DoSeek(u64 at)
{
    if (at > node->GetSize())
        return false;
    position = static_cast<u32>(at);
    return true;
}

} // namespace VARO
