#pragma once

#include "Storage/File.h"

namespace VARO {

class MemoryDirectoryNode;

// A handle on a file of the memory volume. The node cannot be removed or
// renamed while the handle is open.
class MemoryFile : public File
{
public:
    MemoryFile(const String& name, Directory* parent, const OpenMode& mode, MemoryDirectoryNode* node);
    ~MemoryFile() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;

    const MemoryDirectoryNode* GetNode() const { return node; }

protected:
    bool DoReadAt(u64 position, u64 size, void* buffer, u64* done) override;
    bool DoWriteAt(u64 position, u64 size, const void* data, u64* done) override;
    bool DoRead(u64 size, void* buffer, u64* done) override;
    bool DoWrite(u64 size, const void* data, u64* done) override;
    u64 DoGetSize() override;
    bool DoSetSize(u64 size) override;
    u64 DoGetPosition() override;
    bool DoSeek(u64 position) override;

private:
    u32 position = 0;
    MemoryDirectoryNode* node;
};

} // namespace VARO
