/*
 * Notes parts and their groups in parallel arrays and restores them through one scene call.
 */
#include "KIVLib/BuildingView/PartGroupMemberships.h"

#include "Connectivity/Scene.h"

namespace VARO {

void PartGroupMemberships::NoteCurrent(const BasicArray<RefPointer<Part>>& noted)
{
    for (const RefPointer<Part>& part : noted)
    {
        parts.Append(part);
        groups.Append(RefPointer<BrickGroup>(part->GetGroup()));
    }
}

void PartGroupMemberships::Restore(Scene& scene) const
{
    // Callers can change both arrays through the getters; with unequal lengths the pairing is
    // lost, so nothing is restored.
    if (parts.GetSize() != groups.GetSize())
        return;
    BasicArray<BrickGroup*> former;
    former.Reserve(groups.GetSize());
    for (const RefPointer<BrickGroup>& group : groups)
        former.Append(group.Get());
    scene.SetPartGroups(parts, former);
}

} // namespace VARO
