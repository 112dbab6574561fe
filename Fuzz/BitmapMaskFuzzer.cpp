// A hit-test mask read from a BMP file as a control's selection mask loads
// it: a refused file leaves the mask empty; a loaded one answers every point,
// inside and outside the image, from its stream alone.

#include "Base/Geometry/Vector2.h"
#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "UI/BitmapMask.h"

#include <cmath>
#include <limits>

using namespace VARO;

namespace {

// Points spread over the image and just beyond its edges.
void AskAcrossTheImage(const BitmapMask& mask)
{
    const float width = mask.GetWidth();
    const float height = mask.GetHeight();
    constexpr int Steps = 12;
    for (int row = -1; row <= Steps + 1; ++row)
    {
        for (int column = -1; column <= Steps + 1; ++column)
        {
            const Vector2 point(width * static_cast<float>(column) / Steps,
                                height * static_cast<float>(row) / Steps);
            const u8 value = mask.Contains(point);
            if (point.x < 0.0f || point.y < 0.0f || point.x >= width || point.y >= height)
                Fuzz::Check(value == 0, "a point outside the image answers 0");
        }
    }
    Fuzz::Check(mask.Contains(Vector2(std::numeric_limits<float>::quiet_NaN(), 0.0f)) == 0,
                "a coordinate that is not a number answers 0");
}

} // namespace

KIVMAKER_FUZZ_TARGET(BitmapMaskFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("mask.bmp", data, size))
        return;
    RefPointer<BitmapMask> mask = Make<BitmapMask>();
    if (!mask->LoadFromBMP(folder.PathTo("mask.bmp")))
    {
        Fuzz::Check(mask->GetWidth() == 0.0f && mask->GetHeight() == 0.0f, "a refused mask stays empty");
        return;
    }
    Fuzz::Check(size >= BitmapMask::HeaderSize, "a loaded mask had a whole header");
    Fuzz::Check(mask->GetWidth() >= 1.0f && mask->GetHeight() >= 1.0f, "a loaded mask has a size");
    Fuzz::Check(mask->GetName() == String("mask.bmp"), "a loaded mask is named after its file");
    AskAcrossTheImage(*mask);
}
