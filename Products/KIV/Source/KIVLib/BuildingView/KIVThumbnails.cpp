/*
 * Draws the building view into a memory buffer, takes the clear colour back out of the pixels and,
 * for a file, encodes the result as PNG. RenderThumbnailPNG settles the size and leaves the
 * drawing to RenderPicture. The target file is touched last, after drawing and encoding have both
 * succeeded.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/KIVThumbnails.h"
#include "KIVLib/Core/KIVResources.h"
#include "Platform/Qt/ImageEncoder.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

u8 ToByte(float channel)
{
    // Clamping first keeps the cast in range, and the product is rounded rather than cut: 0.5
    // gives 127.5 and so 128.
    return static_cast<u8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

bool KIVThumbnails::RenderThumbnailPNG(BrickConnectSceneControl* view, const Path& file, Vector2& size,
                                      bool fitCamera, bool noPostProcessing, RenderQueue* queue)
{
    if (!view || !file.GetDirectory())
        return false;
    // A zero in one direction replaces both, so 200 x 0 also becomes the view's size.
    if (size.x * size.y == 0.0f)
        size = view->GetSize();
    // The negated form also turns away NaN, which fails every comparison. Sizes below 1 would be
    // cut to 0 pixels.
    if (!(size.x >= 1.0f && size.y >= 1.0f))
        return false;
    // Fractions are dropped for the picture only: 200.7 draws 200 pixels, while size still holds
    // 200.7.
    const u32 width = static_cast<u32>(std::trunc(size.x));
    const u32 height = static_cast<u32>(std::trunc(size.y));
    BasicArray<u8> pixels;
    KIVResources::Surface surface;
    if (!RenderPicture(view, width, height, fitCamera, noPostProcessing, queue, pixels, surface))
        return false;
    const RefPointer<DataStreamWithDataRef> png = KIVResources::EncodePNG(surface);
    if (!png)
        return false;
    // Written beside the old picture and swapped in whole, so a failed write keeps it.
    return file.GetDirectory()->ReplaceElementFile(file.GetName(), png->GetData(), png->GetSize());
}

bool KIVThumbnails::RenderPicture(BrickConnectSceneControl* view, u32 width, u32 height, bool fitCamera,
                                  bool noPostProcessing, RenderQueue* queue, BasicArray<u8>& pixels,
                                  KIVResources::Surface& surface)
{
    if (!view || width == 0 || height == 0)
        return false;
    // Four bytes per pixel with no padding between rows: 200 x 100 takes 80000 bytes in rows of
    // 800.
    pixels.Resize(width * height * 4);
    BrickConnectSceneControl::ImageSurface image;
    image.width = width;
    image.height = height;
    image.format = PixelFormats::A8R8G8B8;
    image.pixels = pixels.GetData();
    const bool rendered = queue ? view->RenderToTarget(queue, image, nullptr, fitCamera, noPostProcessing)
                                : view->RenderImage(image, nullptr, fitCamera, noPostProcessing);
    if (!rendered)
        return false;
    // Read back as drawn: blended straight onto the clear colour, which edges and see-through
    // bricks still hold in part.
    const Color& clear = BrickConnectSceneControl::kPictureClearColor;
    ImageEncoder::SeparateFromBackground(pixels.GetData(), width, height, width * 4, ToByte(clear.r),
                                         ToByte(clear.g), ToByte(clear.b));
    surface.width = width;
    surface.height = height;
    surface.bytesPerRow = width * 4;
    // The surface only borrows the buffer, so the caller must keep pixels alive and unresized for
    // as long as it uses the surface.
    surface.pixels = pixels.GetData();
    surface.straightAlpha = true;
    return true;
}

} // namespace VARO
