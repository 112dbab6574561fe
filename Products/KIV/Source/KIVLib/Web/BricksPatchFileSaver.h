#pragma once

#include "KIVLib/Web/ArchiveFileSaver.h"

namespace VARO {

// Merges the "DB" folder of a brick-database patch into the user's brick database: the
// files its "update.xml" adds, overwrites and removes, in that order, or every file under
// "DB" when there is no list. A patch without "DB", or with a list that cannot be read
// or names a path outside the folder, changes nothing and fails.
class BricksPatchFileSaver : public ArchiveFileSaver
{
public:
    BricksPatchFileSaver(Directory* target, const Path& archive);

    void CollectEntries(Directory* directory, const BasicArray<String>& components) override;
};

} // namespace VARO
