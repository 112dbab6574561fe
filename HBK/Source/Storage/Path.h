#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/OpenMode.h"

namespace VARO {

class Directory;
class DirectoryElement;
class File;

// Names a file or a directory as an open directory and a name inside it.
// Holding the directory keeps the route to it open, so a Path stays valid
// and opening it needs no second walk from the root.
class Path
{
public:
    Path() = default;
    Path(const Path& other) = default;
    Path& operator=(const Path& other);
    virtual ~Path();

    void SetFromElement(const DirectoryElement* element);
    // Follows a relative path ("/"-separated) from what this Path names.
    // Every level but the last must exist; on failure the Path is unchanged.
    bool Append(const String& relative);
    bool Append(const BasicArray<String>& components);
    bool GoUp();

    RefPointer<File> OpenFile(const OpenMode& mode, bool create) const;
    RefPointer<Directory> OpenDirectory(bool create) const;
    bool Remove(bool force) const;
    bool FileExists() const;
    bool Exists() const;

    // With full, the directory's full path, "/" and the name; else the name.
    String GetString(bool full) const;

    const String& GetName() const { return name; }
    // Renames what the Path names, in the same directory (or as a bare name without one).
    void SetName(const String& newName) { name = newName; }
    const RefPointer<Directory>& GetDirectory() const { return directory; }

private:
    // Takes the name and parent of `element` under the file-system mutex.
    void SetToElement(const DirectoryElement* element);

    String name;
    RefPointer<Directory> directory;
};

} // namespace VARO
