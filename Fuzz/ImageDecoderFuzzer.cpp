// An image file read from a memory volume and decoded by the platform's image
// loader the way the texture factory decodes it: what decodes is no larger
// than allowed, fills exactly its pixels, and is premultiplied.

#include "Base/AString.h"
#include "Platform/Qt/ImageDecoder.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

// Kept small so the fuzzer spends its time on the decoders, not on big pictures.
constexpr u32 kMaximumSide = 256;

} // namespace

KIVMAKER_FUZZ_TARGET(ImageDecoderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("image.png", data, size))
        return;
    AString bytes;
    if (!ReadFileToAString(folder.PathTo("image.png"), bytes))
        return;

    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    const ImageDecoder::Result result = ImageDecoder::Decode(reinterpret_cast<const u8*>(bytes.GetData()),
                                                             bytes.GetLength(), kMaximumSide, width, height, pixels);
    if (result == ImageDecoder::kTooLarge)
    {
        Fuzz::Check(width > kMaximumSide || height > kMaximumSide, "a refused image is larger than allowed");
        Fuzz::Check(pixels.IsEmpty(), "a refused image hands over no pixels");
        return;
    }
    if (result != ImageDecoder::kDecoded)
    {
        Fuzz::Check(pixels.IsEmpty(), "a file that is no image hands over no pixels");
        return;
    }
    Fuzz::Check(width > 0 && height > 0 && width <= kMaximumSide && height <= kMaximumSide,
                "a decoded image has a size within the limit");
    Fuzz::Check(pixels.GetSize() == width * height * 4, "a decoded image fills four bytes per pixel");
    for (u32 index = 0; index < pixels.GetSize(); index += 4)
    {
        const u8 alpha = pixels[index + 3];
        Fuzz::Check(pixels[index] <= alpha && pixels[index + 1] <= alpha && pixels[index + 2] <= alpha,
                    "decoded colours are premultiplied by alpha");
    }
}
