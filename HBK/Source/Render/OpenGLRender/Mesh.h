#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Material.h"

namespace VARO {

class Render;
class VertexBuffer;

// Something a render queue draws, with an optional material.
class Mesh : public virtual Object
{
public:
    explicit Mesh(Material* meshMaterial = nullptr) : material(meshMaterial) {}

    Material* GetMaterial() const { return material.Get(); }
    // Keeps the new material; the previous one is released.
    void SetMaterial(Material* newMaterial) { material = newMaterial; }

    virtual bool IsOpaque() const { return !material || material->IsOpaque(); }
    virtual bool IsDecal() const { return material && material->IsDecal(); }
    // Applies the material, or the renderer's override material when the
    // queue draws without materials. The depth is the queue's sort key.
    virtual void Draw(Render* render, float depth, bool useMaterials);
    virtual void BeginDraw(Render*) {}
    virtual void EndDraw(Render*) {}

protected:
    RefPointer<Material> material;
};

// A mesh of one vertex buffer.
class SingleMesh : public Mesh
{
public:
    SingleMesh(Material* meshMaterial, VertexBuffer* vertexBuffer);
    ~SingleMesh() override;

    VertexBuffer* GetVertexBuffer() const { return buffer.Get(); }

    void Draw(Render* render, float depth, bool useMaterials) override;
    void BeginDraw(Render* render) override;
    void EndDraw(Render* render) override;

private:
    RefPointer<VertexBuffer> buffer;
};

} // namespace VARO
