#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Version.h"

namespace VARO {

class File;

// Reads "update.xml", the list inside a brick-database patch of the files it adds,
// overwrites and removes, in document order. The paths are taken as written; the patch
// saver judges them.
class BrickUpdateLoaderXML
{
public:
    virtual ~BrickUpdateLoaderXML() = default;

    // Appends to the lists; parts of the version the file does not give keep the
    // caller's values. False for an unreadable file or malformed XML.
    virtual bool Load(File* file, Version& version, BasicArray<String>& add, BasicArray<String>& overwrite,
                      BasicArray<String>& remove);
    virtual bool Load(File* file, BasicArray<String>& add, BasicArray<String>& overwrite,
                      BasicArray<String>& remove);
};

} // namespace VARO
