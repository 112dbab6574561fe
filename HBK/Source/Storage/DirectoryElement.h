#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Attributes.h"
#include "Storage/Times.h"

namespace VARO {

class Directory;

// A directory or a file of some storage volume. An element keeps its parent
// alive, so an open element keeps its whole chain up to the root open.
class DirectoryElement : public Object
{
public:
    DirectoryElement(const String& name, Directory* parent);
    ~DirectoryElement() override;

    virtual bool SetAttributes(const Attributes& attributes);
    virtual Attributes GetAttributes() = 0;
    virtual bool SetTimes(const Times& times);
    virtual Times GetTimes();
    // Times first: when they cannot be set the attributes stay untouched.
    virtual bool SetInfo(const Attributes& attributes, const Times& times);

    // The element's own name, or with fullPath the volume name and every
    // directory name down to it, joined by "/".
    String GetName(bool fullPath = false) const;
    RefPointer<Directory> GetParent() const;
    Attributes GetAttributesLocked();

protected:
    // Both fields are read and changed under the file-system mutex.
    String name;
    RefPointer<Directory> parent;

    friend class Directory;
};

} // namespace VARO
