#pragma once

#include "Base/Bitmap/BitmapCodec.h"

namespace VARO {

// The array forms for codecs that handle exactly one bitmap: an array of one
// (or an array of one array of one) goes to the single form; any other count
// fails without touching anything.
class BitmapCodecSurfaceHelper : public BitmapCodec
{
public:
    using BitmapCodec::Decode;
    using BitmapCodec::Encode;
    using BitmapCodec::GetEncodedSize;

    bool Decode(BasicArray<Bitmap>& targets, const Color* key) override;
    bool Decode(BasicArray<BasicArray<Bitmap>>& targets, const Color* key) override;
    u32 GetEncodedSize(const BasicArray<Bitmap>& bitmaps) override;
    u32 GetEncodedSize(const BasicArray<BasicArray<Bitmap>>& bitmaps) override;
    bool Encode(const BasicArray<Bitmap>& bitmaps, const EncodeOptions* options) override;
    bool Encode(const BasicArray<BasicArray<Bitmap>>& bitmaps, const EncodeOptions* options) override;
};

} // namespace VARO
