/*
 * Replaces the part list with the contents of the clicked element's scene; the incoming parts are
 * dropped even when there is no scene, which leaves the list empty.
 */
#include "KIVLib/Tools/IncludeSceneOnlyFilter.h"

#include "Connectivity/Brick.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

void IncludeSceneOnlyFilter::Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts)
{
    parts.Clear();
    Scene* scene = clicked ? clicked->GetScene() : nullptr;
    if (!scene)
        return;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
        for (const RefPointer<Part>& part : brick->GetParts())
            parts.Append(part);
}

} // namespace VARO
