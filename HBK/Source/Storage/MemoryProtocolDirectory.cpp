#include "Storage/MemoryProtocolDirectory.h"

#include "Base/AString.h"
#include "Base/Base64.h"
#include "Storage/MemoryDirectoryNode.h"
#include "Storage/MemoryFile.h"

#include <atomic>

namespace VARO {

MemoryProtocolDirectory::MemoryProtocolDirectory(const String& elementName, Directory* parentDirectory)
    : MemoryProtocolDirectory(elementName, parentDirectory,
                              new MemoryDirectoryNode(elementName, nullptr, true))
{
}

MemoryProtocolDirectory::MemoryProtocolDirectory(const String& elementName, Directory* parentDirectory,
                                                 MemoryDirectoryNode* treeRoot)
    : MemoryDirectory(elementName, parentDirectory, treeRoot), rootNode(treeRoot)
{
}

MemoryProtocolDirectory::~MemoryProtocolDirectory() = default;

String MemoryProtocolDirectory::MakeWrapName()
{
    // A counter, not the block's address: a freed and reused address would
    // otherwise collide with a node still in the volume.
    static std::atomic<u64> counter{0};
    const u64 serial = ++counter;
    u8 bytes[8];
    for (u32 i = 0; i < 8; ++i)
        bytes[i] = static_cast<u8>(serial >> (8 * i));
    AString encoded;
    Base64Encode(bytes, sizeof bytes, encoded);
    String name(encoded);
    name.ReplaceAll(String("/"), String("-"));
    return name;
}

MemoryFile* MemoryProtocolDirectory::WrapFile(const void* data, u32 size)
{
    const String childName = MakeWrapName();
    if (node->FindChild(childName) != nullptr)
        return nullptr;
    MemoryDirectoryNode* child = node->AddChild(childName, false);
    child->Borrow(data, size);
    // The bytes are the caller's: they can be read, never written.
    child->attributes &= static_cast<Attributes>(~AttributeWritable);
    return new MemoryFile(childName, this, ModeRead, child);
}

} // namespace VARO
