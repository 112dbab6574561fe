/*
 * Turns one data chunk into a directory tree and back. Read fetches the whole chunk into a buffer
 * and Parse builds a new root from it; Write sizes and fills a buffer through Serialize, then
 * replaces the chunk's data. The byte order must be set before either, since both streams take it
 * from `littleEndian`.
 */
#include "Storage/Zok/MonolithTree.h"

#include "Storage/File.h"
#include "Base/RefusalTrace.h"
#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/Stream.h"
#include "Storage/Zok/ZokkChunk.h"
#include "Storage/Zok/ZokkFile.h"

#include <cstdint>
#include <memory>
#include <new>

namespace VARO {

MonolithTree::MonolithTree(RefPointer<ZokkChunk> treeChunk)
    : root(new MonolithTreeDirectory(this, nullptr, String(), AttributeDirectory)),
      chunk(std::move(treeChunk))
{
}

MonolithTree::~MonolithTree()
{
    delete root;
}

bool MonolithTree::Read()
{
    if (ReadChunk())
        return true;
    const ZokkFile* archive = chunk ? chunk->GetArchive() : nullptr;
    TraceRefusal("MonolithTree", archive != nullptr ? archive->GetFile().Get() : nullptr, GetRefusal());
    return false;
}

bool MonolithTree::ReadChunk()
{
    refusal.Clear();
    if (!chunk)
        return Refuse("there is no tree chunk");
    const u64 size = chunk->GetDataSize();
    if (size > UINT32_MAX)
        return Refuse("the tree is larger than 4 GB");
    // An empty chunk still gets a one-byte buffer; Parse then refuses it because no tag can be
    // read.
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[size > 0 ? size : 1]);
    if (!buffer || !chunk->ReadData(0, size, buffer.get(), nullptr))
        return Refuse("the tree chunk could not be read");
    return Parse(buffer.get(), size);
}

bool MonolithTree::Parse(const u8* data, u64 size)
{
    refusal.Clear();
    if (size > UINT32_MAX)
        return Refuse("the tree is larger than 4 GB");
    // The old tree goes before the new one is read, so entry pointers taken earlier are invalid
    // even when parsing fails.
    delete root;
    root = new MonolithTreeDirectory(this, nullptr, String(), AttributeDirectory);
    Stream stream(static_cast<const void*>(data), static_cast<u32>(size), !littleEndian);
    u16 tag = 0;
    if (!stream.ReadU16(tag))
        return Refuse("a record is cut short");
    if (tag != MonolithTreeDirectory::DirectoryTag)
        return Refuse("the tree does not begin with a directory record");
    return root->Read(stream);
}

bool MonolithTree::Refuse(const char* reason)
{
    return refusal.Refuse(reason);
}

bool MonolithTree::Serialize(BasicArray<u8>& out) const
{
    const u64 size = root->GetRecordSize();
    if (size > UINT32_MAX)
        return false;
    out.Clear();
    out.Resize(static_cast<u32>(size), 0);
    Stream stream(static_cast<void*>(out.GetData()), static_cast<u32>(size), !littleEndian);
    root->Write(stream);
    // Bytes left over would mean that GetRecordSize and Write disagree about the layout.
    return stream.GetRemaining() == 0;
}

bool MonolithTree::Write()
{
    BasicArray<u8> record;
    // Serializing comes before resizing, so a tree too large to serialize leaves the chunk
    // untouched.
    if (!chunk || !Serialize(record) || !chunk->ResizeData(record.GetSize()))
        return false;
    return chunk->WriteData(0, record.GetSize(), record.GetData(), nullptr);
}

} // namespace VARO
