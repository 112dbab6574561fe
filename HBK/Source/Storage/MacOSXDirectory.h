#pragma once

#include "Storage/Directory.h"

#include <string>

namespace VARO {

// A directory of the native volume ("file"), on its absolute native path.
// A name that does not exist exactly is matched without case against the
// folder's entries, so names behave as on a case-insensitive file system.
class MacOSXDirectory : public Directory
{
public:
    MacOSXDirectory(const String& name, Directory* parent, const std::string& path);
    ~MacOSXDirectory() override;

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
    // One atomic, durable replacement (the renames of this volume never replace).
    bool ReplaceElementFile(const String& name, const void* bytes, u64 count) override;
    bool GetElementAttributes(const String& name, Attributes& out) override;
    bool SetElementAttributes(const String& name, const Attributes& attributes) override;
    bool GetElementTimes(const String& name, Times& out) override;
    bool SetElementTimes(const String& name, const Times& times) override;
    // Whether the folder has no entries.
    bool IsEmpty() override;
    bool ElementDirectoryExists(const BasicArray<String>& components) override;
    bool ElementFileExists(const String& name) override;
    void ListElements(const String& pattern, BasicSet<Descriptor>& out) override;

    const std::string& GetNativePath() const { return path; }

private:
    // The native path of a child, or false for a name that cannot be one component.
    bool ChildPath(const String& name, std::string& childPath, String* actualName = nullptr) const;

    const std::string path;
};

} // namespace VARO
