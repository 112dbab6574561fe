#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Grid.h"

namespace VARO {

class Directory;
class GridMaterial;
class GridTexturedSemitransparentMaterial;
class Material;
class SingleMesh;
class TexturedMaterial;
class VertexBuffer;

// The drawn grid: grey lines over a textured plane, both rebuilt only when the
// ground level, the area, the line step or the eye's side of the plane changes.
// Areas are in cells of 1.6 units; their x is world x, their y world z.
class RenderGrid : public Grid
{
public:
    static constexpr float kCellSize = 1.6f;
    static constexpr s32 kLayerAbove = 1000;
    static constexpr s32 kLayerBelow = -1000;
    static constexpr const char* kTextureName = "Graphics/General/Grid.png";

    RenderGrid();
    ~RenderGrid() override;

    void Render(VARO::Render* render, u32 queueId) override;
    // False when the grid texture cannot be made.
    bool Initialize(VARO::Render* render) override;

    SingleMesh* GetLineMesh() const { return lineMesh.Get(); }
    GridMaterial* GetLineMaterial() const { return lineMaterial.Get(); }
    SingleMesh* GetPlaneMesh() const { return planeMesh.Get(); }
    Material* GetPlaneMaterialAbove() const;
    Material* GetPlaneMaterialBelow() const;
    const Rect& GetArea() const { return area; }
    u32 GetStep() const { return step; }
    void SetDynamicBuffers(bool dynamic) { dynamicBuffers = dynamic; }

protected:
    RefPointer<VertexBuffer> CreateLineVertexBuffer(VARO::Render* render, const Color& color,
                                                    const Rect& cells, u32 lineStep) const;
    RefPointer<VertexBuffer> CreatePlaneVertexBuffer(VARO::Render* render, float eyeHeight,
                                                     const Rect& cells) const;
    // Fades the lines out where they would lie closer on screen than a few pixels.
    void UpdateLineFade(VARO::Render* render, float eyeHeight);
    void LoadFadeShader(VARO::Render* render, Directory* assets);
    void UpdateLineMesh(VARO::Render* render, const Color& color, Material* material, const Rect& cells,
                        u32 lineStep);
    void UpdatePlaneMesh(VARO::Render* render, float eyeHeight, Material* material, const Rect& cells);

    RefPointer<SingleMesh> lineMesh;
    RefPointer<SingleMesh> planeMesh;
    RefPointer<GridMaterial> lineMaterial;
    RefPointer<TexturedMaterial> planeMaterialAbove;
    RefPointer<GridTexturedSemitransparentMaterial> planeMaterialBelow;
    Color lineColor{0.4f, 0.4f, 0.4f, 1.0f};
    float lineUnit = 0.4f;
    Rect defaultArea{-8.0f, -8.0f, 8.0f, 8.0f};
    Rect area = defaultArea;
    Rect builtArea = defaultArea;
    bool dynamicBuffers = true;
    u32 step = 1;
    bool stepChanged = false;
    float lastEyeHeight = 0.0f;

private:
    void Rebuild(VARO::Render* render, float eyeHeight);
    // The lines and the plane lie at 0, or lower when the model reaches below 0.
    float GetDrawnHeight() const;
};

} // namespace VARO
