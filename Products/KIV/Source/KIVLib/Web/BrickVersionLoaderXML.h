#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/String.h"
#include "Base/Version.h"

namespace VARO {

class File;

// Reads "BrickVersion.xml", the service's list of published brick sets: which set files
// are newer than the installed set, and whether one of them is a full update (then the
// sets before the newest full update are of no use and are left out).
class BrickVersionLoaderXML
{
public:
    virtual ~BrickVersionLoaderXML() = default;

    // Adds to `files`; false for an unreadable file or malformed XML, the entries read
    // before the fault kept and `fullUpdate` untouched.
    virtual bool Load(File* file, BasicMap<Version, String, Less<Version>>& files, bool& fullUpdate,
                      Version installedVersion);
};

} // namespace VARO
