/*
 * Serves directory requests by working directly on a tree of MemoryDirectoryNode objects. A
 * request looks its name up among the node's children, then opens, changes or removes what it
 * finds. Attributes and times live in the nodes, so objects over the same node see the same
 * values. The directory holds its node by raw pointer while the parent's child map owns it, which
 * is why removing and renaming refuse an element that is still in use.
 */
#include "Storage/MemoryDirectory.h"

#include "Storage/MatchWildcard.h"
#include "Storage/MemoryDirectoryNode.h"
#include "Storage/MemoryFile.h"

namespace VARO {

namespace {

// Names that could never be a single component of a path.
bool IsStorableName(const String& name)
{
    return !name.IsEmpty() && name.Find(UniChar(u'/')) == String::npos &&
           name.Find(UniChar(u'\0')) == String::npos;
}

} // namespace

MemoryDirectory::MemoryDirectory(const String& elementName, Directory* parentDirectory,
                                 MemoryDirectoryNode* memoryNode)
    : Directory(elementName, parentDirectory), node(memoryNode)
{
}

bool MemoryDirectory::SetAttributes(const Attributes& attributes)
{
    node->attributes = attributes;
    return true;
}

Attributes MemoryDirectory::GetAttributes()
{
    return node->attributes;
}

bool MemoryDirectory::SetTimes(const Times& times)
{
    node->times = times;
    return true;
}

Times MemoryDirectory::GetTimes()
{
    return node->times;
}

Directory* MemoryDirectory::OpenElementDirectory(const String& childName)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child == nullptr || !child->IsDirectory())
        return nullptr;
    // The object gets the stored spelling: opening "DOCS" gives one named "Docs" if the node was
    // created so.
    return new MemoryDirectory(child->name, this, child);
}

bool MemoryDirectory::CreateElementDirectory(const String& childName)
{
    if (node->FindChild(childName) != nullptr)
        return true;
    if (!IsStorableName(childName))
        return false;
    node->AddChild(childName, true);
    return true;
}

File* MemoryDirectory::OpenElementFile(const String& childName, const OpenMode& mode, bool create,
                                       const u64* size)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child != nullptr)
    {
        // Attributes and sharing rules are checked only for a file that already existed; a node
        // added below has no open handles yet.
        if (child->IsDirectory() || !child->CanOpen(mode))
            return nullptr;
    }
    else
    {
        if (!create || !IsStorableName(childName))
            return nullptr;
        child = node->AddChild(childName, false);
    }
    MemoryFile* file = new MemoryFile(child->name, this, mode, child);
    // A requested size applies to an existing file as well as to a new one.
    if (size != nullptr && !file->SetSize(*size))
    {
        // Taking and dropping a reference disposes of the file object, which has not been handed
        // to anyone yet.
        RefPointer<MemoryFile> discard(file);
        return nullptr;
    }
    return file;
}

// Works depth first and does not undo anything on refusal. With children "a" and "b", where "b" is
// open, "a" is already gone when false comes back, while "b" and the folder stay.
bool MemoryDirectory::RemoveChildNode(MemoryDirectoryNode* parentNode, const String& childName, bool force)
{
    RefPointer<MemoryDirectoryNode> child(parentNode->FindChild(childName));
    if (!child || child->HasOpenHandles())
        return false;
    // Force overrides a missing removable flag, but not the open handles checked above.
    if ((child->attributes & AttributeRemovable) == 0 && !force)
        return false;
    while (!child->children.IsEmpty())
    {
        // The name is copied because the recursive call erases the map entry that holds this key.
        const String grandchildName = child->children.begin()->first;
        if (!RemoveChildNode(child.Get(), grandchildName, force))
            return false;
    }
    parentNode->children.Erase(childName);
    return true;
}

bool MemoryDirectory::RemoveElement(const String& childName, bool force)
{
    // An open directory object would be left without its node.
    if (node->FindChild(childName) == nullptr || HasCachedChild(childName))
        return false;
    return RemoveChildNode(node, childName, force);
}

bool MemoryDirectory::RenameElement(const String& childName, const String& newName)
{
    // The lookup ignores case, so the new name must differ by more than case from the names
    // already in this directory.
    if (!IsStorableName(newName) || node->FindChild(newName) != nullptr)
        return false;
    // Holds the node while it is out of the map. Without this reference, erasing the entry could
    // destroy the node before it is inserted again.
    RefPointer<MemoryDirectoryNode> child(node->FindChild(childName));
    if (!child || child->HasOpenHandles() || HasCachedChild(childName))
        return false;
    node->children.Erase(childName);
    // Key and node name must stay equal: lookups go by the key, listings by the name.
    child->name = newName;
    node->children.Insert(newName, child);
    return true;
}

bool MemoryDirectory::GetElementAttributes(const String& childName, Attributes& out)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    out = child->attributes;
    return true;
}

bool MemoryDirectory::SetElementAttributes(const String& childName, const Attributes& attributes)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    child->attributes = attributes;
    return true;
}

bool MemoryDirectory::GetElementTimes(const String& childName, Times& out)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    out = child->times;
    return true;
}

bool MemoryDirectory::SetElementTimes(const String& childName, const Times& times)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    child->times = times;
    return true;
}

bool MemoryDirectory::IsEmpty()
{
    return node->children.IsEmpty();
}

bool MemoryDirectory::ElementDirectoryExists(const BasicArray<String>& components)
{
    // Walks down from this directory one component at a time; an empty list stays here and gives
    // true.
    MemoryDirectoryNode* current = node;
    for (const String& component : components)
    {
        current = current->FindChild(component);
        if (current == nullptr || !current->IsDirectory())
            return false;
    }
    return true;
}

bool MemoryDirectory::ElementFileExists(const String& childName)
{
    MemoryDirectoryNode* child = node->FindChild(childName);
    return child != nullptr && !child->IsDirectory();
}

void MemoryDirectory::ListElements(const String& pattern, BasicSet<Descriptor>& out)
{
    // Files and directories are both listed, and matches are added to whatever the set already
    // holds.
    for (const auto& [key, child] : node->children)
    {
        if (!MatchWildcard(child->name, pattern))
            continue;
        Descriptor entry;
        entry.name = child->name;
        entry.attributes = child->attributes;
        entry.times = child->times;
        entry.size = child->GetSize();
        out.Insert(entry);
    }
}

} // namespace VARO
