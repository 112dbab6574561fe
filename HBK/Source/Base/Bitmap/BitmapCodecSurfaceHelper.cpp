/*
 * Unwraps nested arrays one level per call: an array of arrays holding one array goes to the plain
 * array form, which passes its one bitmap to the codec's own override. The count is tested before
 * element 0 is touched, so an empty array gives false, or a size of 0.
 */
#include "Base/Bitmap/BitmapCodecSurfaceHelper.h"

namespace VARO {

bool BitmapCodecSurfaceHelper::Decode(BasicArray<Bitmap>& targets, const Color* key)
{
    return targets.GetSize() == 1 && Decode(targets[0], key);
}

bool BitmapCodecSurfaceHelper::Decode(BasicArray<BasicArray<Bitmap>>& targets, const Color* key)
{
    return targets.GetSize() == 1 && Decode(targets[0], key);
}

u32 BitmapCodecSurfaceHelper::GetEncodedSize(const BasicArray<Bitmap>& bitmaps)
{
    return bitmaps.GetSize() == 1 ? GetEncodedSize(bitmaps[0]) : 0;
}

u32 BitmapCodecSurfaceHelper::GetEncodedSize(const BasicArray<BasicArray<Bitmap>>& bitmaps)
{
    return bitmaps.GetSize() == 1 ? GetEncodedSize(bitmaps[0]) : 0;
}

bool BitmapCodecSurfaceHelper::Encode(const BasicArray<Bitmap>& bitmaps, const EncodeOptions* options)
{
    return bitmaps.GetSize() == 1 && Encode(bitmaps[0], options);
}

bool BitmapCodecSurfaceHelper::Encode(const BasicArray<BasicArray<Bitmap>>& bitmaps,
                                      const EncodeOptions* options)
{
    return bitmaps.GetSize() == 1 && Encode(bitmaps[0], options);
}

} // namespace VARO
