#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Platform/Qt/TextLayout.h"

namespace VARO {

class Texture;

// A text layout that the renderer draws as a textured rectangle.
class TextLayoutRender : public TextLayout
{
public:
    using TextLayout::TextLayout;

    // The part of the texture, in texture coordinates, that holds the text.
    virtual Rect GetTextureRect() = 0;
    // The texture's storage size; (0, 0) without a texture.
    virtual Vector2 GetTextureSize() = 0;
    // Not counted for the caller; null for empty text.
    virtual Texture* GetTexture() = 0;
};

} // namespace VARO
