/*
 * Keeps a text layout's picture in a texture and redraws it only on demand. Invalidate sets a flag
 * and nothing more; the next call for the texture, its size or its rectangle goes through
 * UpdateTexture, which makes a new texture, draws the text into its bitmap and commits it. The
 * rectangle then leaves out the clear border, so callers draw just the laid-out text.
 */
#include "Render/OpenGLRender/PlatformTextLayout.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>
#include <cstring>

namespace VARO {

PlatformTextLayout::PlatformTextLayout(Render* render, const String& initialText, Font* initialFont,
                                       HorizontalAlignment horizontal, VerticalAlignment vertical, u32 initialWidth)
    : TextLayoutRender(initialText, initialFont, horizontal, vertical, initialWidth), renderer(render)
{
}

PlatformTextLayout::~PlatformTextLayout() = default;

void PlatformTextLayout::Invalidate()
{
    stale = true;
    TextLayout::Invalidate();
}

void PlatformTextLayout::UpdateTexture()
{
    // Asked for before the flag is read, so that an Invalidate raised while the size is worked out
    // still counts in this call.
    const Vector2 laidOut = GetSize();
    if (!stale)
        return;
    // Cleared before the early returns below: an empty layout or a failed creation leaves the
    // texture null and is not tried again until the next Invalidate.
    stale = false;
    texture = nullptr;
    if (laidOut.x < 1.0f || laidOut.y < 1.0f || !renderer || renderer->GetObjectFactory() == nullptr)
        return;
    Texture::MutableCreateArgs2D args;
    args.priority = 0.0f;
    args.wrap = 0;
    args.alphaMode = 2;
    // One border pixel on each side of the rounded-up size: a width of 10.3 gives 11 + 2 = 13.
    args.width = static_cast<u32>(std::ceil(laidOut.x)) + 2;
    args.height = static_cast<u32>(std::ceil(laidOut.y)) + 2;
    args.format = kTextureFormat;
    texture = renderer->GetObjectFactory()->Make<Texture>(&args);
    if (!texture)
        return;
    RefPointer<BitmapObject> bitmap = texture->GetBitmap(0);
    if (!bitmap)
        return;
    DrawIntoBitmap(bitmap->data);
    bitmap->Commit();
}

void PlatformTextLayout::DrawIntoBitmap(BitmapData& bitmap)
{
    if (bitmap.pixels == nullptr || bitmap.width == 0 || bitmap.height == 0)
        return;
    std::memset(bitmap.pixels, 0, static_cast<std::size_t>(bitmap.rowBytes) * bitmap.height);
    Draw(bitmap.pixels, bitmap.width, bitmap.height, bitmap.rowBytes, 1.0f, 1.0f);
    // The texture holds the glyphs' coverage only, premultiplied white: whoever draws it gives
    // the colour (the font's, times the control's), and the 2D blending adds nothing where the
    // coverage is 0. Storing the font's colour here tinted every text twice and lit up the
    // clear pixels round it.
    for (u32 row = 0; row < bitmap.height; ++row)
    {
        u8* pixel = bitmap.pixels + static_cast<std::size_t>(bitmap.rowBytes) * row;
        const bool borderRow = row == 0 || row + 1 == bitmap.height;
        for (u32 column = 0; column < bitmap.width; ++column, pixel += 4)
        {
            const bool border = borderRow || column == 0 || column + 1 == bitmap.width;
            // The alpha byte is read before the four writes replace it. Border pixels become 0
            // even where a glyph reached them.
            const u8 coverage = border ? 0 : pixel[3];
            pixel[0] = coverage;
            pixel[1] = coverage;
            pixel[2] = coverage;
            pixel[3] = coverage;
        }
    }
}

Texture* PlatformTextLayout::GetTexture()
{
    UpdateTexture();
    return texture.Get();
}

Vector2 PlatformTextLayout::GetTextureSize()
{
    UpdateTexture();
    return texture ? texture->GetStorageSize() : Vector2(0.0f, 0.0f);
}

Rect PlatformTextLayout::GetTextureRect()
{
    const Vector2 laidOut = GetSize();
    const Vector2 storage = GetTextureSize();
    // Without a texture the size is 0 by 0, and the divisions below must not run.
    if (std::fabs(storage.x) < 1e-5f || std::fabs(storage.y) < 1e-5f)
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    // Starts one pixel in, past the border. A layout of 10 by 5 in a storage of 16 by 8 gives
    // 0.0625, 0.125, 0.6875 and 0.75.
    return Rect(1.0f / storage.x, 1.0f / storage.y, (laidOut.x + 1.0f) / storage.x, (laidOut.y + 1.0f) / storage.y);
}

} // namespace VARO
