#pragma once

#include "Base/RunInMainThreadObserver.h"
#include "Base/Updater.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

namespace VARO {

// Releases a camera change finder's occlusion meshes on the main thread, where their
// OpenGL objects live.
class BICameraChangeFinderClearMeshMapRIM : public RunInMainThreadObserver
{
public:
    explicit BICameraChangeFinderClearMeshMapRIM(BICameraChangeFinder::MeshMap* meshes) : meshMap(meshes) {}

    void Update() override;

private:
    BICameraChangeFinder::MeshMap* meshMap;
};

} // namespace VARO
