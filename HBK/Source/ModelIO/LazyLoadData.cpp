/*
 * Gathers the design, material and decoration IDs that a scene uses, each new one appended once in
 * the order it is first met.
 */
#include "ModelIO/LazyLoadData.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"

#include <set>

namespace VARO {

namespace {

void AddNew(BasicArray<u32>& list, std::set<u32>& seen, u32 id)
{
    if (seen.insert(id).second)
        list.Append(id);
}

} // namespace

void LazyLoadData::CollectDesignsAndMaterials(const Scene& scene)
{
    // Seeding the sets from the lists lets calls for several scenes add up without repeats: with
    // 3001 listed, bricks 3003, 3001, 3003 add only 3003.
    std::set<u32> seenDesigns(designs.begin(), designs.end());
    std::set<u32> seenMaterials(materials.begin(), materials.end());
    std::set<u32> seenDecorations(decorations.begin(), decorations.end());
    for (const RefPointer<Brick>& brick : scene.GetBricks())
    {
        AddNew(designs, seenDesigns, brick->GetDesignID());
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            for (u32 material : part->GetMaterials())
            {
                // 0 shows the part's first material.
                if (material != 0)
                    AddNew(materials, seenMaterials, material);
            }
            for (u32 decoration : part->GetDecorations())
            {
                // 0 is not collected as a decoration ID, just as for materials.
                if (decoration != 0)
                    AddNew(decorations, seenDecorations, decoration);
            }
        }
    }
}

} // namespace VARO
