#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/MeetingPointGrid.h"
#include "ModelIO/ModelLoaderLDraw.h"

#include <map>
#include <utility>

namespace VARO {

// Joins the bag's items into assemblies: an item, taken in bag order, completes the
// assembly whose other parts stand, each within the tolerance, where the item's placement
// puts them. A part that hangs on another by a joint is looked for by its joint's point,
// which a turn about the joint does not move, seen from where the part it hangs on stands;
// other parts by the assembly's reference point. Each item is filed once under the point it
// implies for every assembly part of its name, in a meeting-point grid of that part, so
// finding the others looks only around one point.
//
// Then each group is posed: a part that hangs on another keeps the turn about its joint that
// the file gives it, within the joint's limits, and goes along with the part it hangs on.
class LDrawBagGrouping
{
public:
    using AssemblyBagItem = ModelLoaderLDraw::AssemblyBagItem;
    using AssemblyPartEntry = ModelLoaderLDraw::AssemblyPartEntry;
    using AssemblyPartIndex = ModelLoaderLDraw::AssemblyPartIndex;

    LDrawBagGrouping(BasicArray<AssemblyBagItem>& items, const AssemblyPartIndex& partIndex);

    // The items of the best assembly that this item completes, one for each of its parts in
    // the assembly's order; empty when it completes none.
    BasicArray<u32> GroupOf(u32 item, const LdrawMapXMLLoader::Assembly*& assembly);

    // Puts each jointed part of a formed group, in the assembly's order, where its joint lets
    // it stand on the part it hangs on, and returns how many parts' own poses that changed.
    u32 PoseGroup(const LdrawMapXMLLoader::Assembly& assembly, const BasicArray<u32>& group);

    // Takes the item for good: it has joined an assembly.
    void Take(u32 item);

private:
    // The items filed for one part of one assembly.
    using GridKey = std::pair<const LdrawMapXMLLoader::Assembly*, u32>;

    // Candidates looked at for one part: items piled on one spot cost no more than this.
    static constexpr u32 MaximumCandidates = 16;
    static constexpr float Tolerance = ModelLoaderLDraw::AssemblyPlacementTolerance;

    static Vector3 AnchorPoint(const Matrix3D& placement, const LdrawMapXMLLoader::Assembly& assembly,
                               u32 partIndex);
    Vector3 ExpectedAnchor(const LdrawMapXMLLoader::Assembly& assembly, u32 partIndex,
                           const Matrix3D& implied, const BasicArray<u32>& group) const;
    void File(u32 item);
    bool Fit(u32 item, const AssemblyPartEntry& entry, float& score, BasicArray<u32>& group);
    bool FindNear(const AssemblyPartEntry& member, const Vector3& reference, u32& chosen, float& distance);

    BasicArray<AssemblyBagItem>& bag;
    const AssemblyPartIndex& index;
    std::map<GridKey, MeetingPointGrid> grids;
};

} // namespace VARO
