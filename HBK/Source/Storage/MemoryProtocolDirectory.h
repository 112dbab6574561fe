#pragma once

#include "Base/RefPointer.h"
#include "Storage/MemoryDirectory.h"

namespace VARO {

class MemoryFile;

// The root of the memory volume; owns the tree of nodes.
class MemoryProtocolDirectory : public MemoryDirectory
{
public:
    MemoryProtocolDirectory(const String& name, Directory* parent);
    ~MemoryProtocolDirectory() override;

    // A read-only file over the caller's bytes, which are not copied and must
    // outlive the file's node (it stays in the volume's root until removed).
    // Each call gets a node of its own.
    MemoryFile* WrapFile(const void* data, u32 size);

private:
    MemoryProtocolDirectory(const String& name, Directory* parent, MemoryDirectoryNode* rootNode);

    static String MakeWrapName();

    RefPointer<MemoryDirectoryNode> rootNode;
};

} // namespace VARO
