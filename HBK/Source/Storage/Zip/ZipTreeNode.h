#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Attributes.h"
#include "Storage/Times.h"
#include "Storage/Zip/ZipFileHeader.h"

namespace VARO {

// One component of the member names of a zip archive. A node without a
// member record is a directory that exists only because names pass through it.
class ZipTreeNode : public Object
{
public:
    using Children = BasicMap<String, RefPointer<ZipTreeNode>, StringCaseInsensitiveLess<String>>;

    ZipTreeNode(const String& name, ZipTreeNode* parent, ZipFileHeader* header);

    // The existing child of that name (its record unchanged), else a new one holding `member`.
    ZipTreeNode* GetOrCreateChild(const String& childName, ZipFileHeader* member);
    ZipTreeNode* FindChild(const String& childName) const;
    // Takes a child out of the tree; it forgets its parent.
    void EraseChild(ZipTreeNode* child);
    // Appends the path from the root: the parent's path, "/", the name.
    void BuildPath(String& path) const;

    Attributes GetAttributes() const;
    Times GetTimes() const;
    bool IsDirectory() const { return (GetAttributes() & AttributeDirectory) != 0; }
    // Whether this node's member or any member below is open.
    bool HasOpenMember() const;

    const String& GetName() const { return name; }
    ZipFileHeader* GetHeader() const { return header.Get(); }
    void SetHeader(ZipFileHeader* member) { header = member; }
    ZipTreeNode* GetParentNode() const { return parent; }
    Children& GetChildren() { return children; }

    // The file iteration of the directories on this node: the name of the
    // current child, so that children may come and go meanwhile.
    String iterationName;
    bool iterationAtEnd = true;
    bool iterationActive = false;

private:
    String name;
    RefPointer<ZipFileHeader> header;
    ZipTreeNode* parent;
    Children children;
};

} // namespace VARO
