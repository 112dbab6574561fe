// A BMP file found by the codec factory, decoded to the formats the program
// draws with; what decodes must come back pixel for pixel through the encoder.

#include "Base/AString.h"
#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/ObjectFactory.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RootDirectory.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <typeinfo>
#include <vector>

using namespace VARO;

namespace {

// Larger images are legal but only slow the fuzzer down.
constexpr u64 MaximumPixels = 1u << 20;

// Owns the memory that its bitmap points into. A copy's bitmap would still point at the first
// object's pixels and palette, so pass it by reference, as the functions below do.
struct Image
{
    Image(u32 width, u32 height, PixelFormat format)
    {
        // Rounds a row up to whole bytes with no further alignment: 3 pixels of 24 bits take (72 +
        // 7) / 8 = 9 bytes, and 5 pixels of 1 bit take 1.
        const u32 rowBytes = (width * PixelFormats::BitsPerPixel(format) + 7) / 8;
        // Both images of a comparison start from this same fill, so bytes that neither decode
        // writes compare equal.
        pixels.assign(static_cast<size_t>(rowBytes) * height, 0xA5);
        palette.resize(PixelFormats::PaletteSize(format));
        bitmap.width = width;
        bitmap.height = height;
        bitmap.format = format;
        bitmap.pitch = static_cast<s32>(rowBytes);
        bitmap.data = pixels.data();
        bitmap.palette = palette.empty() ? nullptr : palette.data();
    }

    std::vector<u8> pixels;
    std::vector<Color> palette;
    Bitmap bitmap;
};

// The factory chooses the codec from the load arguments; the result may be null, which callers
// must test.
RefPointer<BitmapCodec> ReaderFor(const void* bytes, u32 size)
{
    BitmapCodec::LoadArgs args(DataStream::CreateCopy(bytes, size).Get());
    return ObjectFactory::Get()->Make<BitmapCodec>(&args);
}

// Encodes the image into a stream of the size the writer asks for, then decodes that into a second
// image of equal size and format. Only pixels are compared, so for an indexed format that means
// the indices and not the palette.
void CheckEncodeDecodeAgree(const Image& decoded)
{
    BitmapCodec::SaveArgs save;
    const RefPointer<BitmapCodec> writer = ObjectFactory::Get()->Make<BitmapCodec>(&save);
    Fuzz::Check(static_cast<bool>(writer), "the factory makes a BMP writer");
    RefPointer<DataStream> stream = DataStream::Create(writer->GetEncodedSize(decoded.bitmap));
    writer->SetSource(stream.Get());
    Fuzz::Check(writer->Encode(decoded.bitmap, nullptr), "a decoded image encodes");

    RefPointer<BitmapCodec> reader = ReaderFor(stream->GetData(), stream->GetSize());
    Fuzz::Check(static_cast<bool>(reader), "the factory recognises an encoded image");
    Image again(decoded.bitmap.width, decoded.bitmap.height, decoded.bitmap.format);
    Fuzz::Check(reader->Decode(again.bitmap, nullptr), "an encoded image decodes");
    Fuzz::Check(again.pixels == decoded.pixels, "an encoded image decodes to the pixels it was made of");
}

// A refused decode is a valid outcome for fuzzed bytes; only an image that did decode has to
// survive the round trip.
void DecodeAs(BitmapCodec& codec, const BitmapCodec::Surface& surface, PixelFormat format)
{
    Image image(surface.width, surface.height, format);
    if (codec.Decode(image.bitmap, nullptr))
        CheckEncodeDecodeAgree(image);
}

} // namespace

KIVMAKER_FUZZ_TARGET(BMPBitmapCodecFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("image.bmp", data, size))
        return;
    AString bytes;
    if (!ReadFileToAString(folder.PathTo("image.bmp"), bytes))
        return;

    RefPointer<BitmapCodec> codec = ReaderFor(bytes.GetData(), bytes.GetLength());
    if (!codec)
        return;
    RefPointer<BitmapCodec::Header> header = codec->ReadHeader();
    // Both levels of the surface list must be non-empty before the first surface is taken below.
    if (!header || header->surfaces.IsEmpty() || header->surfaces[0].IsEmpty())
        return;
    const BitmapCodec::Surface surface = header->surfaces[0][0];
    // The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under
    // the limit.
    if (surface.width == 0 || surface.height == 0 ||
        static_cast<u64>(surface.width) * surface.height > MaximumPixels)
        return;
    // One codec serves all the decodes, so each must work whatever the one before it did to the
    // codec's state.
    DecodeAs(*codec, surface, PixelFormats::A8R8G8B8);
    DecodeAs(*codec, surface, PixelFormats::R8G8B8);
    // Sub-byte rows end in padding bits that need not survive, so only whole bytes compare.
    if (surface.format == PixelFormats::Index8)
        DecodeAs(*codec, surface, surface.format);
}
