#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

namespace VARO {

class ControlManager;
struct ControlRenderContext;

// A nine-part picture cut from a skin texture: a grid of 4 x 4 vertices whose
// corner cells keep their size while the centre column and row stretch.
// Vertex 4r + c sits in row r and column c.
class StretchableImage
{
public:
    static constexpr u32 VertexCount = 16;
    static constexpr u32 IndexCount = 54;

    StretchableImage();
    ~StretchableImage();
    StretchableImage(const StretchableImage&) = delete;
    StretchableImage& operator=(const StretchableImage&) = delete;

    // Borders are pixel widths (left, centre, right) and heights (top, middle, bottom).
    // False when the vertex buffer cannot be made.
    bool Initialize(Texture* skin, const Vector3& horizontalBorders, const Vector3& verticalBorders,
                    ControlManager* manager);
    // The source region's top-left pixel in the skin.
    void SetTextureOffset(const Vector2& topLeft);
    // The control's size in pixels.
    void SetSize(const Vector2& size);
    void Draw(ControlRenderContext& context);

    Texture* GetTexture() const { return texture.Get(); }
    VertexBuffer* GetVertexBuffer() const { return vertices.Get(); }
    const Vector3& GetHorizontalBorders() const { return horizontalBorders; }
    const Vector3& GetVerticalBorders() const { return verticalBorders; }

private:
    Vector3 horizontalBorders;
    Vector3 verticalBorders;
    RefPointer<Texture> texture;
    RefPointer<VertexBuffer> vertices;
};

} // namespace VARO
