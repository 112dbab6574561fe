#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

class Scene;

// The designs, materials and decorations of a loaded model whose geometry is loaded on the
// main thread after the load, each once.
struct LazyLoadData
{
    BasicArray<u32> designs;
    BasicArray<u32> materials;
    BasicArray<u32> decorations;

    // Adds the design of every brick of the scene and the materials and decorations of
    // their parts; 0 (no decoration, or the first material) is left out.
    void CollectDesignsAndMaterials(const Scene& scene);
};

} // namespace VARO
