#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BICameraNode.h"

namespace VARO {

// Chooses one camera per layer (one layer per camera group of an instruction run) so that
// cameras looking from above are preferred and the camera changes as seldom as possible,
// most of all from above to below.
class BICameraGraph : public Object
{
public:
    using CameraArray = BasicArray<RefPointer<StorageScene2::Camera>>;
    // 1 for a preferred camera (looking from above), 0 for any other.
    using Priority = u32;

    // A camera without a priority yet becomes preferred.
    void AddLayer(const CameraArray& cameras);
    void SetPriority(StorageScene2::Camera* camera, Priority priority);
    // A camera without a priority is entered as not preferred.
    Priority GetPriority(StorageScene2::Camera* camera);
    u32 GetTransitionCost(StorageScene2::Camera* from, StorageScene2::Camera* to);
    // out[i] becomes the camera of layer i; out stays empty when the last layer cannot be
    // reached (no layers, or an empty one). Empties the graph.
    void FindPath(CameraArray& out);

    u32 GetLayerCount() const { return layers.GetSize(); }

private:
    using Layer = BasicArray<RefPointer<BICameraNode>>;

    u32 GetStartCost(StorageScene2::Camera* camera);
    void SearchCheapestPaths();
    BICameraNode* FindCheapestLastNode() const;
    void Clear();

    BasicArray<Layer> layers;
    BasicMap<StorageScene2::Camera*, Priority> priorities;
};

} // namespace VARO
