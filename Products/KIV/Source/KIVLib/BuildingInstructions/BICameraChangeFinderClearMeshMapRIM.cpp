/*
 * Empties the mesh map given at construction, then runs the base observer's update.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinderClearMeshMapRIM.h"

#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

void BICameraChangeFinderClearMeshMapRIM::Update()
{
    meshMap->Clear();
    RunInMainThreadObserver::Update();
}

} // namespace VARO
