/*
 * Checks how a selection mask turns control coordinates into bitmap pixels and compares them with
 * a key value. The test image is built byte by byte as a run-length BMP, written to a fake asset
 * folder and loaded afresh for each test, while the mask starts without a bitmap. Order matters:
 * the bitmap has to be set before a key point can be read from it, and hit tests then compare
 * against that key.
 */
#include "UI/BitmapSelectionMask.h"

#include "ControlKitTestSupport.h"

#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 Side = 64;

// The mask value of a pixel: its column and row, each taken modulo 16.
u8 ValueAt(u32 x, u32 y)
{
    // Values repeat every 16 pixels both ways and are unique inside one 16 x 16 tile: (41, 51)
    // gives 9 + 16 * 3 = 57.
    return static_cast<u8>((x % 16) + 16 * (y % 16));
}

void Put(std::string& bytes, u32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A run-length 8-bit BMP of Side x Side pixels of ValueAt, bottom row first.
std::string MaskFile()
{
    std::string stream;
    for (u32 row = 0; row < Side; ++row)
    {
        for (u32 x = 0; x < Side; ++x)
        {
            stream.push_back(1);
            stream.push_back(static_cast<char>(ValueAt(x, Side - 1 - row)));
        }
        // Each pixel above is a run of length 1; 0 0 ends a row and 0 1 the image. The explicit
        // length 2 is needed because a plain literal would stop at its first zero byte.
        stream.append(std::string("\0\0", 2));
    }
    stream.append(std::string("\0\1", 2));
    // Headers of 14 and 40 bytes and two palette entries of 4 bytes put the pixels at offset 62.
    const u32 dataOffset = 14 + 40 + 8;
    std::string bytes = "BM";
    Put(bytes, dataOffset + static_cast<u32>(stream.size()), 4);
    Put(bytes, 0, 4);
    Put(bytes, dataOffset, 4);
    Put(bytes, 40, 4);
    Put(bytes, Side, 4);
    Put(bytes, Side, 4);
    Put(bytes, 1, 2);
    Put(bytes, 8, 2);
    Put(bytes, 1, 4);
    Put(bytes, static_cast<u32>(stream.size()), 4);
    for (int i = 0; i < 4; ++i)
        Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0x00FFFFFF, 4);
    return bytes + stream;
}

class BitmapSelectionMaskTest : public ::testing::Test
{
protected:
    BitmapSelectionMaskTest()
    {
        assets.Write("mask.bmp", MaskFile());
        EXPECT_TRUE(bitmap->LoadFromBMP(assets.PathOf("mask.bmp")));
        // Expecting 57 also checks the row order: read upside down, row 51 would be row 12 and
        // give 201.
        EXPECT_EQ(bitmap->Contains(Vector2(41.5f, 51.5f)), ValueAt(41, 51));
    }

    FakeAssetFolder assets;
    RefPointer<BitmapMask> bitmap = Make<BitmapMask>();
    RefPointer<BitmapSelectionMask> mask = Make<BitmapSelectionMask>();
};

TEST_F(BitmapSelectionMaskTest, WithoutBitmapEveryPointIsOffTheMask)
{
    // Off the mask counts as a hit as long as the key is not to be matched, and the refused key
    // point below must not change that.
    EXPECT_TRUE(mask->HitTest(Vector2(5, 5)));
    EXPECT_FALSE(mask->SetKeyPoint(Vector2(0, 0), true));
    EXPECT_TRUE(mask->HitTest(Vector2(5, 5)));
}

TEST_F(BitmapSelectionMaskTest, APlainRectangleReadsThePixelsBelowTheControl)
{
    const Rect rect(10, 20, 42, 52);
    ASSERT_TRUE(mask->SetBitmap(bitmap.Get(), &rect));
    ASSERT_TRUE(mask->SetKeyPoint(Vector2(0, 0), true));
    // Pixel (10, 20) holds 10 + 16 * 4 = 74; point (16, 16) reads (26, 36), one tile further,
    // which holds 74 too.
    EXPECT_EQ(mask->GetKeyValue(), ValueAt(10, 20));
    EXPECT_TRUE(mask->HitTest(Vector2(16, 16)));
    // (41.5, 51.5) holds another value.
    EXPECT_FALSE(mask->HitTest(Vector2(31.5f, 31.5f)));
    // Half-open: x = 32 is off the mask, which differs from the key.
    EXPECT_FALSE(mask->HitTest(Vector2(32, 0)));
    ASSERT_TRUE(mask->SetKeyPoint(Vector2(0, 0), false));
    EXPECT_TRUE(mask->HitTest(Vector2(32, 0)));
    EXPECT_FALSE(mask->SetKeyPoint(Vector2(32, 0), true));
    EXPECT_FALSE(mask->GetMatchKey());
}

TEST_F(BitmapSelectionMaskTest, AMirroredRectangleIsReadFlipped)
{
    const Rect rect(42, 20, 10, 52);
    ASSERT_TRUE(mask->SetBitmap(bitmap.Get(), &rect));
    EXPECT_EQ(mask->GetSize(), Vector2(-32, 32));
    // (0, 0) reads (42, 20), on the excluded right edge.
    EXPECT_FALSE(mask->SetKeyPoint(Vector2(0, 0), true));
    ASSERT_TRUE(mask->SetKeyPoint(Vector2(1, 0), true));
    EXPECT_EQ(mask->GetKeyValue(), ValueAt(41, 20));
    // Columns run backwards from 42: x = 17 reads column 25, whose value equals that of column 41,
    // while x = 2 reads column 40.
    EXPECT_TRUE(mask->HitTest(Vector2(17, 0)));
    EXPECT_FALSE(mask->HitTest(Vector2(2, 0)));
    EXPECT_TRUE(mask->HitTest(Vector2(1, 16)));
}

TEST_F(BitmapSelectionMaskTest, ASubRectangleMustLieInsideTheBitmap)
{
    const Rect edge(32, 32, 64, 64);
    ASSERT_TRUE(mask->SetBitmap(bitmap.Get(), &edge));
    const Rect beyond(32, 32, 65, 64);
    const Rect mirroredBeyond(65, 0, 32, 10);
    RefPointer<BitmapMask> other = Make<BitmapMask>();
    // A different bitmap is offered so that a refused call which had already swapped it would show
    // up.
    EXPECT_FALSE(mask->SetBitmap(other.Get(), &beyond));
    EXPECT_FALSE(mask->SetBitmap(other.Get(), &mirroredBeyond));
    EXPECT_EQ(mask->GetRect(), edge);
    EXPECT_EQ(mask->GetBitmap(), bitmap.Get());
    ASSERT_TRUE(mask->SetBitmap(bitmap.Get(), nullptr));
    EXPECT_EQ(mask->GetRect(), Rect(0, 0, 64, 64));
}

} // namespace
