#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class Directory;
class Refusal;

// The designs whose planar connections are always made rigid, as the database folder's
// "RigidDesigns.xml" lists them:
//   <RigidDesigns><Design designID="3005"/>...</RigidDesigns>
// Looked up in file order.
class RigidDesignList
{
public:
    static constexpr const char* FileName = "RigidDesigns.xml";
    static constexpr const char* RootElement = "RigidDesigns";
    static constexpr const char* DesignElement = "Design";
    static constexpr const char* DesignIDAttribute = "designID";
    // Larger files and longer lists are refused: the list names a few dozen designs.
    static constexpr u64 MaximumFileSize = 1u << 20;
    static constexpr u32 MaximumDesigns = 4096;

    // Replaces the list by the folder's file. A missing file gives an empty list and true;
    // a file that is no list gives an empty list and false, refused with the reason.
    bool Read(Directory* folder, Refusal& refusal);

    bool Contains(u32 designID) const;
    const BasicArray<u32>& GetDesignIDs() const { return designIDs; }

private:
    BasicArray<u32> designIDs;
};

} // namespace VARO
