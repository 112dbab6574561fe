#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "ConnectionFields/VisualDebugger.h"

#include <mutex>
#include <vector>

namespace VARO {

class Material;
class Matrix3D;
class Render;
class RenderQueue;
class SingleMesh;

// Draws the diagnostic shapes of any thread: the main thread builds their vertex
// buffers at once, other threads only record the request, which the next Render
// carries out, since OpenGL objects may only be made on the main thread.
class RenderVisualDebugger : public VisualDebugger, public virtual Object
{
public:
    struct VDBShape
    {
        enum Pending : u32
        {
            kNothing = 0,
            kBuildPoint = 1,
            kBuildLine = 2,
            kBuildTriangle = 3,
            kRemove = 4,
        };

        u32 id = 0;
        RefPointer<SingleMesh> mesh;
        u32 pending = kNothing;
        Vector3 a;
        Vector3 b;
        Vector3 c;
        Color color;
        float size = 1.0f;
    };

    RenderVisualDebugger(VARO::Render* render, Material* material);
    ~RenderVisualDebugger() override;
    RenderVisualDebugger(const RenderVisualDebugger&) = delete;
    RenderVisualDebugger& operator=(const RenderVisualDebugger&) = delete;

    void AddRef() override { Object::AddRef(); }
    void Release() override { Object::Release(); }
    u32 AddPoint(u32 section, u32 id, const Vector3& position, const Color& color, float size) override;
    u32 AddLine(u32 section, u32 id, const Vector3& from, const Vector3& to, const Color& color) override;
    u32 AddTriangle(u32 section, u32 id, const Vector3& a, const Vector3& b, const Vector3& c,
                    const Color& color) override;
    void RemoveShape(u32 section, u32 id) override;
    u32 CreateShapeId(u32 section) override;
    void ClearSection(u32 section) override;
    void ClearAll() override;

    // Safe from any thread: nothing is created.
    virtual u32 SetShapeMesh(u32 section, u32 id, SingleMesh* mesh);

    // Main thread, once per frame: carries out the recorded requests and queues every mesh.
    void Render(RenderQueue* queue, const Matrix3D& world);

private:
    using Shapes = std::vector<VDBShape>;
    struct Section
    {
        u32 key = 0;
        Shapes shapes;
    };

    Section* FindSection(u32 key);
    VDBShape& FindOrCreateShape(u32 section, u32 id);
    u32 AddRequest(u32 section, u32 id, u32 kind, const VDBShape& values);
    void BuildShape(VDBShape& shape);

    RefPointer<VARO::Render> shapeRender;
    RefPointer<Material> shapeMaterial;
    std::vector<Section> sections;
    std::recursive_mutex shapesLock;
};

} // namespace VARO
