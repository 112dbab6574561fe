#pragma once

#include "Base/Bitmap/BitmapCodecSurfaceHelper.h"

namespace VARO {

// Reads Windows device-independent bitmaps ("BM") held in memory:
// uncompressed 1- to 32-bit images, run-length encoded 4- and 8-bit images
// and 16- and 32-bit images with channel masks. Writes uncompressed 1-, 4-,
// 8-, 24- and 32-bit files.
class BMPBitmapCodec : public BitmapCodecSurfaceHelper
{
public:
    // The header fields as read; zero where the file has none.
    class BMPHeader : public BitmapCodec::Header
    {
    public:
        u16 signature = 0;
        u32 fileSize = 0;
        u16 reserved1 = 0;
        u16 reserved2 = 0;
        u32 pixelDataOffset = 0;
        // 40 is stored for a 12-byte header.
        u32 headerSize = 0;
        s32 width = 0;
        // Positive: rows stored bottom-up.
        s32 height = 0;
        u16 planes = 0;
        u16 bitCount = 0;
        u32 compression = 0;
        u32 imageSize = 0;
        s32 horizontalResolution = 0;
        s32 verticalResolution = 0;
        u32 colorsUsed = 0;
        u32 colorsImportant = 0;
        u32 redMask = 0;
        u32 greenMask = 0;
        u32 blueMask = 0;
        u32 alphaMask = 0;
        u32 colorSpaceType = 0;
        s32 endpoints[9] = {};
        u32 gammaRed = 0;
        u32 gammaGreen = 0;
        u32 gammaBlue = 0;
        u32 intent = 0;
        u32 profileData = 0;
        u32 profileSize = 0;
        u32 reserved = 0;
    };

    static constexpr u32 CompressionNone = 0;
    static constexpr u32 CompressionRLE8 = 1;
    static constexpr u32 CompressionRLE4 = 2;
    static constexpr u32 CompressionBitFields = 3;

    using BitmapCodecSurfaceHelper::Decode;
    using BitmapCodecSurfaceHelper::Encode;
    using BitmapCodecSurfaceHelper::GetEncodedSize;

    void SetSource(DataStream* newSource) override;
    RefPointer<Header> ReadHeader() override;
    bool Decode(Bitmap& target, const Color* key) override;
    // width * height * 4 + 1078, in 32-bit arithmetic.
    u32 GetEncodedSize(const Bitmap& bitmap) override;
    bool Encode(const Bitmap& bitmap, const EncodeOptions* options) override;

private:
    RefPointer<BMPHeader> header;
};

// Registers the codec with the process-wide object factory under BitmapCodec.
bool RegisterBMPBitmapCodec();

} // namespace VARO
