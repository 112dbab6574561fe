#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/BitmapData.h"
#include "Render/OpenGLRender/TextLayoutRender.h"

namespace VARO {

class Render;
class Texture;

// A text layout drawn once into a mutable texture with a one-pixel
// transparent border, and drawn again only after the layout changed.
class PlatformTextLayout : public TextLayoutRender
{
public:
    // Red, green, blue, alpha bytes.
    static constexpr u32 kTextureFormat = 0x40000820u;

    PlatformTextLayout(Render* renderer, const String& text, Font* font, HorizontalAlignment horizontal,
                       VerticalAlignment vertical, u32 width);
    ~PlatformTextLayout() override;

    Rect GetTextureRect() override;
    Vector2 GetTextureSize() override;
    Texture* GetTexture() override;
    // Marks the texture stale as well.
    void Invalidate() override;

    void UpdateTexture();
    void DrawIntoBitmap(BitmapData& bitmap);

private:
    bool stale = true;
    RefPointer<Texture> texture;
    RefPointer<Render> renderer;
};

} // namespace VARO
