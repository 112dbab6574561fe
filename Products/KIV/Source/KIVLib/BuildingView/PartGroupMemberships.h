#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"

namespace VARO {

class Scene;

// Parts with the groups they belonged to (none for a part in no group), index-aligned and
// counted, so that a grouping step can put them back.
class PartGroupMemberships
{
public:
    // Appends each part with the group it is in now.
    void NoteCurrent(const BasicArray<RefPointer<Part>>& parts);
    // Every noted part back into its noted group, in one update of the scene.
    void Restore(Scene& scene) const;

    BasicArray<RefPointer<Part>>& GetParts() { return parts; }
    const BasicArray<RefPointer<Part>>& GetParts() const { return parts; }
    BasicArray<RefPointer<BrickGroup>>& GetGroups() { return groups; }

private:
    BasicArray<RefPointer<Part>> parts;
    BasicArray<RefPointer<BrickGroup>> groups;
};

} // namespace VARO
