#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Platform/Qt/TextLayoutObserver.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Render/OpenGLRender/TextureObserver.h"
#include "UI/BufferedAbleRenderControl.h"

namespace VARO {

class Font;

// What nearly every visible control draws: an image (a part of a texture,
// stretched, tiled or as a nine-part frame), or a fill, and a text aligned
// inside the control.
class RenderControl : public BufferedAbleRenderControl, public TextLayoutObserver, public TextureObserver
{
public:
    // Interaction bits of this class.
    static constexpr u32 InteractionResizeToImage = 1u << 30;
    static constexpr u32 InteractionWrapText = 1u << 31;
    // The frame's 4 x 4 grid: 9 cells of two triangles; the centre cell last.
    static constexpr u32 FrameVertexCount = 16;
    static constexpr u32 FrameIndexCount = 54;
    static constexpr u32 FrameIndexCountWithoutCentre = 48;

    explicit RenderControl(ControlManager* owner);
    ~RenderControl() override;

    void FinalRelease() override;

    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void Draw(ControlRenderContext& context) override;
    void OnAppearanceChanged() override;

    // Prepares the control before Control::Create.
    virtual bool OnCreate();
    virtual void SetText(const String& text);
    virtual void SetFont(Font* font);
    virtual void ResizeToFitText(int width);
    virtual void ResizeHeightToFitText();
    void OnTextLayoutChanged() override;
    void OnTextureChanged(u32 face) override;

    // A null rectangle means the whole texture.
    void SetImage(Texture* texture, const Rect* rect);
    // A named picture of the image loader; an unknown name leaves the control without an image.
    void SetImageByName(const String& name);
    bool SetImageRectangle(const Rect* rect);
    void GetImage(RefPointer<Texture>& texture, Rect& rect) const;
    Texture* GetImageTexture() const { return image.Get(); }
    const Rect& GetImageRect() const { return imageRect; }
    void SetImageShader(Shader* shader) { imageShader = shader; }

    void SetFrameBorders(const float widths[3], const float heights[3], bool fillCentre);
    void SetDrawImageAsFrame(bool asFrame);
    bool IsDrawnAsFrame() const { return drawImageAsFrame; }
    VertexBuffer* GetFrameBuffer() const { return frameBuffer.Get(); }
    void SetTileImage(bool tile);
    bool IsTiled() const { return tileImage; }
    void SetTransparent(bool transparent);
    bool IsTransparent() const { return transparent; }

    void GetFont(RefPointer<Font>& font) const;
    void SetTextAlignment(int horizontal, int vertical);
    void SetHorizontalAlignment(int horizontal);
    void SetVerticalAlignment(int vertical);
    void SetTextAlignmentOffsets(float horizontal, float vertical);
    void SetHorizontalAlignmentOffset(float horizontal);
    void SetVerticalAlignmentOffset(float vertical);
    const Vector2& GetTextOffset() const { return textOffset; }
    void GetTextLayout(RefPointer<TextLayoutRender>& layout, bool create);
    bool SetTextLayout(TextLayoutRender* layout);

protected:
    // Builds the parts asked for; makes the frame buffer on first use.
    void UpdateFrameGeometry(bool texCoords, bool positions, bool colors);
    // Draws the text layout's text, when there is one, aligned in the control.
    void DrawText(ControlRenderContext& context, const Color& color);

private:
    bool EnsureTextLayout();
    bool ResizesToImage() const;
    void DrawImage(ControlRenderContext& context, const Color& color);
    bool CreateFrameBuffer();

    bool transparent = false;
    bool drawImageAsFrame = false;
    bool fillFrameCentre = true;
    bool tileImage = false;
    RefPointer<Texture> image;
    Rect imageRect;
    RefPointer<VertexBuffer> activeFrameBuffer;
    RefPointer<Shader> imageShader;
    RefPointer<TextLayoutRender> textLayout;
    Vector2 textOffset;
    float frameWidths[3] = {0.0f, 0.0f, 0.0f};
    float frameHeights[3] = {0.0f, 0.0f, 0.0f};
    RefPointer<VertexBuffer> frameBuffer;
};

} // namespace VARO
