#pragma once

#include "Base/Types.h"
#include "Storage/OpenMode.h"

namespace VARO {

// The handles open on one file, counted by what they do and what they let
// others do. A new handle may join them only when no open handle refuses to
// share what it asks for, and it refuses nothing that they already do.
class ShareModeCounts
{
public:
    bool Allows(const OpenMode& mode) const;
    void Add(const OpenMode& mode);
    void Remove(const OpenMode& mode);

    u32 GetOpenHandles() const { return openHandles; }
    u32 GetWriters() const { return writers; }

private:
    u32 openHandles = 0;
    u32 readers = 0;
    u32 writers = 0;
    u32 notSharingRead = 0;
    u32 notSharingWrite = 0;
};

} // namespace VARO
