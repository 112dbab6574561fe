/*
 * Hands a mesh's vertex buffer and look to the renderer. A single mesh sets its buffer first and
 * then lets the base class choose between its own material and the override; BeginDraw and EndDraw
 * bind and unbind the buffer's data textures.
 */
#include "Render/OpenGLRender/Mesh.h"

#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/VertexBuffer.h"

namespace VARO {

void Mesh::Draw(Render* render, float, bool useMaterials)
{
    if (useMaterials)
        render->SetMaterial(material.Get());
    else
        render->ApplyOverrideMaterial();
}

SingleMesh::SingleMesh(Material* meshMaterial, VertexBuffer* vertexBuffer) : Mesh(meshMaterial), buffer(vertexBuffer)
{
}

// Defaulted here, where VertexBuffer is a complete type; the header only declares it.
SingleMesh::~SingleMesh() = default;

void SingleMesh::Draw(Render* render, float depth, bool useMaterials)
{
    render->SetVertexBuffer(buffer.Get());
    Mesh::Draw(render, depth, useMaterials);
}

void SingleMesh::BeginDraw(Render* render)
{
    render->BindDataTextures(buffer.Get());
}

void SingleMesh::EndDraw(Render* render)
{
    render->UnbindDataTextures(buffer.Get());
}

} // namespace VARO
