#pragma once

#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

// A single mesh that marks a rotation handle, so that picking can tell handles apart
// from the model's own meshes.
class SelectableMesh : public SingleMesh
{
public:
    // The buffer may be null.
    SelectableMesh(Material* meshMaterial, VertexBuffer* vertexBuffer)
        : SingleMesh(meshMaterial, vertexBuffer)
    {
    }
};

} // namespace VARO
