#pragma once

#include "Storage/Directory.h"

namespace VARO {

class MemoryDirectoryNode;

// A directory of the memory volume over one node of its tree. Names are
// looked up without case.
class MemoryDirectory : public Directory
{
public:
    MemoryDirectory(const String& name, Directory* parent, MemoryDirectoryNode* node);

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;
    using Directory::GetAttributes;
    using Directory::SetAttributes;

    Directory* OpenElementDirectory(const String& name) override;
    bool CreateElementDirectory(const String& name) override;
    File* OpenElementFile(const String& name, const OpenMode& mode, bool create, const u64* size) override;
    bool RemoveElement(const String& name, bool force) override;
    bool RenameElement(const String& name, const String& newName) override;
    bool GetElementAttributes(const String& name, Attributes& out) override;
    bool SetElementAttributes(const String& name, const Attributes& attributes) override;
    bool GetElementTimes(const String& name, Times& out) override;
    bool SetElementTimes(const String& name, const Times& times) override;
    bool IsEmpty() override;
    bool ElementDirectoryExists(const BasicArray<String>& components) override;
    bool ElementFileExists(const String& name) override;
    void ListElements(const String& pattern, BasicSet<Descriptor>& out) override;

protected:
    MemoryDirectoryNode* node;

private:
    // Removes a child node with everything below it; stops at the first node
    // that is open or may not be removed.
    static bool RemoveChildNode(MemoryDirectoryNode* parentNode, const String& childName, bool force);
};

} // namespace VARO
