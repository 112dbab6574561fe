#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Less.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Descriptor.h"
#include "Storage/DirectoryElement.h"
#include "Storage/FileSystemLock.h"
#include "Storage/OpenMode.h"

#include <optional>

namespace VARO {

class File;

// A directory of some storage volume. Open child directories are cached by
// name without case, so the same directory is never open twice and every
// holder shares one object. Path operations (opening, existence, removal,
// copying, listing) work from this directory; volumes implement the element
// operations on single names.
class Directory : public DirectoryElement
{
public:
    // Asks the object factory to present an element that is not a plain
    // directory (an archive file) as one.
    class OpenArgs : public ObjectFactoryArgs
    {
    public:
        Directory* parent = nullptr;
        BasicArray<String> components;
        bool create = false;
    };

    Directory(const String& name, Directory* parent);
    ~Directory() override;

    void FinalRelease() override;
    // Dropping the last reference and leaving the parent's cache happen as
    // one step under the file-system mutex.
    void Release() override;

    Attributes GetAttributes() override;
    using DirectoryElement::SetAttributes;

    // Element operations of a volume; every name is a single component.
    // Objects come back uncounted: the caller's RefPointer takes the first reference.
    virtual Directory* OpenElementDirectory(const String& name);
    virtual bool CreateElementDirectory(const String& name);
    virtual File* OpenElementFile(const String& name, const OpenMode& mode, bool create, const u64* size);
    virtual bool RemoveElement(const String& name, bool force);
    virtual bool RenameElement(const String& name, const String& newName);
    virtual bool MoveElement(const String& name, Directory* destination, const String& newName,
                             bool overwrite, bool force);
    virtual bool CopyElement(const String& name, Directory* destination, const String& newName,
                             bool overwrite, bool force);
    virtual bool GetElementAttributes(const String& name, Attributes& out);
    virtual bool SetElementAttributes(const String& name, const Attributes& attributes);
    virtual bool GetElementTimes(const String& name, Times& out);
    virtual bool SetElementTimes(const String& name, const Times& times);
    virtual bool IsEmpty();
    virtual bool ElementDirectoryExists(const BasicArray<String>& components);
    virtual bool ElementFileExists(const String& name);
    virtual void ListElements(const String& pattern, BasicSet<Descriptor>& out);

    // Iteration over the file entries; one at a time per directory.
    virtual void IterateFirst();
    virtual RefPointer<File> IterateOpenFile(const OpenMode& mode, const u64* size);
    virtual void IterateNext();
    virtual bool IterateIsAtEnd();
    virtual bool IterateIsActive();
    virtual void IterateClear();

    // Saves the bytes as the whole content of the child file `name`, made
    // when missing, so that the old content stays whole until the new is:
    // the bytes go to a temporary file beside it, which then takes the old
    // file's place (and attributes). On failure the old file is untouched and
    // no temporary file remains. Volumes that can replace in one atomic,
    // durable step do so; this default replaces by renames that can be undone.
    virtual bool ReplaceElementFile(const String& name, const void* bytes, u64 count);

    // Enters this directory in its parent's cache under a further name.
    bool AddAlias(const String& alias);

    // Path operations; paths are components separated by "/".
    RefPointer<Directory> OpenDirectory(const String& path, bool create);
    RefPointer<Directory> OpenDirectory(const BasicArray<String>& components, bool create);
    bool OpenSubDirectory(BasicArray<String>& components, RefPointer<Directory>* out);
    bool DirectoryExists(const String& path, RefPointer<Directory>* out);
    bool ResolveParent(BasicArray<String>& components, String& name, RefPointer<Directory>& parent,
                       bool create);
    RefPointer<File> OpenFile(const String& path, const OpenMode& mode, bool create, const u64* size);
    RefPointer<File> OpenFile(const BasicArray<String>& components, const OpenMode& mode, bool create,
                              const u64* size);
    bool FileExists(const String& path);
    bool FileExists(const BasicArray<String>& components);
    bool Exists(const String& path);
    bool Exists(const BasicArray<String>& components);
    bool GetAttributes(const String& path, Attributes& out);
    bool GetAttributes(const BasicArray<String>& components, Attributes& out);
    bool SetAttributes(const String& path, const Attributes& attributes);
    bool SetAttributes(const BasicArray<String>& components, const Attributes& attributes);
    bool Remove(const String& path, bool force);
    bool Remove(const BasicArray<String>& components, bool force);
    static void NormalizeComponents(BasicArray<String>& components);
    RefPointer<Directory> FindCachedChild(BasicArray<String>& components);

    // Copying and listing by path.
    void List(const String& patternPath, BasicSet<Descriptor>& out);
    bool Copy(const String& sourcePath, Directory* destination, const String& destinationPath, bool overwrite,
              bool force);
    bool Copy(const BasicArray<String>& sourceComponents, Directory* destination,
              const BasicArray<String>& destinationComponents, bool overwrite, bool force);

    // Iteration: the directory holds the file-system mutex from BeginIteration
    // until EndIteration, or until it goes away.
    void BeginIteration();
    RefPointer<File> OpenCurrentFile(const OpenMode& mode, const u64* size);
    void NextFile();
    bool IsAtEnd();
    void EndIteration();

    // Whether a name from outside may become one path component: not empty,
    // not "." or "..", and without "/", "\" or NUL.
    static bool IsSafeComponentName(const String& name);

    static void SplitPath(const String& path, BasicArray<String>& out);

protected:
    // Whether an open child directory is cached under this name (any case).
    bool HasCachedChild(const String& name);

private:
    // The directory that holds the path's last component, which goes to name.
    RefPointer<Directory> OpenParentOf(const BasicArray<String>& components, String& name, bool create);
    bool CopyDirectoryElement(Directory* source, Directory* destination, const String& newName,
                              bool overwrite, bool force);
    bool CopyFileElement(File* source, Directory* destination, const String& newName, bool overwrite,
                         bool force);
    static RefPointer<File> OpenCopyTarget(Directory* destination, const String& newName, u64 size,
                                           bool force);
    void SkipDirectoryEntries();

    BasicMap<String, Directory*, StringCaseInsensitiveLess<String>> children;
    BasicSet<Descriptor> listing;
    BasicSet<Descriptor>::iterator position;
    bool iterating = false;
    std::optional<FileSystemLock> iterationLock;
    BasicArray<String> aliases;
};

} // namespace VARO
