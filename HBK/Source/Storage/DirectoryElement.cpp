/*
 * Gives the elements of a volume their name, their link to the parent directory and default
 * setters that refuse until a derived class overrides them.
 */
#include "Storage/DirectoryElement.h"

#include "Storage/Directory.h"
#include "Storage/FileSystemLock.h"

namespace VARO {

DirectoryElement::DirectoryElement(const String& elementName, Directory* parentDirectory)
    : name(elementName), parent(parentDirectory)
{
}

DirectoryElement::~DirectoryElement() = default;

bool DirectoryElement::SetAttributes(const Attributes&)
{
    return false;
}

bool DirectoryElement::SetTimes(const Times&)
{
    return false;
}

Times DirectoryElement::GetTimes()
{
    return Times();
}

bool DirectoryElement::SetInfo(const Attributes& attributes, const Times& times)
{
    // Times go first, because attributes that take away write access could make a later change of
    // times fail.
    if (!SetTimes(times))
        return false;
    return SetAttributes(attributes);
}

String DirectoryElement::GetName(bool fullPath) const
{
    FileSystemLock lock;
    if (!fullPath)
        return name;
    String path;
    // An element without a parent contributes an empty path, so b in a below the root gives a/b,
    // without a leading slash.
    if (parent)
    {
        path = parent->GetName(true);
        if (!path.IsEmpty())
            path.Append(UniChar(u'/'));
        path.Append(name);
    }
    return path;
}

RefPointer<Directory> DirectoryElement::GetParent() const
{
    FileSystemLock lock;
    return parent;
}

Attributes DirectoryElement::GetAttributesLocked()
{
    FileSystemLock lock;
    return GetAttributes();
}

} // namespace VARO
