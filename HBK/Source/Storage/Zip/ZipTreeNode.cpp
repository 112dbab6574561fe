/*
 * Arranges member names as a tree of path components. A node holds its children by counted
 * reference but its parent by plain pointer, so EraseChild has to clear that link.
 */
#include "Storage/Zip/ZipTreeNode.h"

namespace VARO {

ZipTreeNode::ZipTreeNode(const String& elementName, ZipTreeNode* parentNode, ZipFileHeader* memberHeader)
    : name(elementName), header(memberHeader), parent(parentNode)
{
}

ZipTreeNode* ZipTreeNode::GetOrCreateChild(const String& childName, ZipFileHeader* member)
{
    if (ZipTreeNode* existing = FindChild(childName))
        return existing;
    RefPointer<ZipTreeNode> child = Make<ZipTreeNode>(childName, this, member);
    children.Insert(childName, child);
    return child.Get();
}

ZipTreeNode* ZipTreeNode::FindChild(const String& childName) const
{
    const RefPointer<ZipTreeNode>* found = children.Lookup(childName);
    return found != nullptr ? found->Get() : nullptr;
}

void ZipTreeNode::EraseChild(ZipTreeNode* child)
{
    // The map may hold the last reference, and the name given to Erase lives in the child, so this
    // one keeps both alive until the erase is done.
    RefPointer<ZipTreeNode> keep(child);
    child->parent = nullptr;
    children.Erase(child->name);
}

void ZipTreeNode::BuildPath(String& path) const
{
    if (parent == nullptr)
        return;
    // Built apart from `path`, so text already there brings in no slash. The root adds nothing:
    // `b` under `a` gives "a/b", not "/a/b".
    String own;
    parent->BuildPath(own);
    if (!own.IsEmpty())
        own.Append(UniChar(u'/'));
    own.Append(name);
    path.Append(own);
}

Attributes ZipTreeNode::GetAttributes() const
{
    return header ? header->attributes : AttributeDirectory;
}

Times ZipTreeNode::GetTimes() const
{
    return header ? header->times : Times();
}

bool ZipTreeNode::HasOpenMember() const
{
    if (header && header->IsOpen())
        return true;
    for (const auto& entry : children)
    {
        if (entry.second->HasOpenMember())
            return true;
    }
    return false;
}

} // namespace VARO
