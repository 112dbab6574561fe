#include "Connectivity/SceneGridNeighbours.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

RigidElement* RigidOf(PrimitiveElement* element)
{
    PrimitiveRigidElement* group = element ? element->GetPrimitiveRigidElement() : nullptr;
    return group ? group->GetRigidElement() : nullptr;
}

} // namespace

void MarkGridNeighboursChanged(Scene& scene, PrimitiveElement* a, PrimitiveElement* b)
{
    RigidElement* rigidA = RigidOf(a);
    RigidElement* rigidB = RigidOf(b);
    if (!rigidA || !rigidB || rigidA == rigidB)
        return;
    // One being taken apart is reported removed already.
    for (RigidElement* rigid : {rigidA, rigidB})
    {
        if (!scene.GetRemovedRigidElements().Contains(rigid))
            scene.MarkRigidElementChanged(rigid);
    }
}

} // namespace VARO
