/*
 * Checks that the skin's masker bitmap loads into a BitmapMask and that its values mark the hinge
 * dial. SetUp reads the asset through Qt into bytes and copies those bytes into a folder of the
 * in-memory volume. The header test looks at the raw bytes, while LoadFromBMP takes path and so
 * goes through the storage layer. TearDown removes the folder again, so the tests leave nothing to
 * each other.
 */
#include "SkinImagesTestSupport.h"

#include "Base/Geometry/Vector2.h"
#include "Base/LittleEndian.h"
#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/BitmapMask.h"

#include <QFile>

#include <gtest/gtest.h>

namespace SkinImagesTest {
namespace {

using namespace VARO;

// The masker file as the program reads it: through the storage layer into
// the bitmap mask.
class MaskerBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The function-local static registers the factories once per process, although SetUp runs
        // before each test.
        static const bool registered = RegisterStorageFactories();
        ASSERT_TRUE(registered);
        QFile file(AssetPath(QStringLiteral("Graphics/General/masker.bmp")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        // The header fields read by the tests end at offset 33 (four bytes from 30), so this size
        // keeps them inside the buffer.
        ASSERT_GE(bytes.size(), 58);

        RefPointer<Directory> volume =
            RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        ASSERT_TRUE(volume);
        folder = volume->OpenDirectory(String("skinmasker"), true);
        ASSERT_TRUE(folder);
        path.SetFromElement(folder.Get());
        ASSERT_TRUE(path.Append(String("masker.bmp")));
        RefPointer<File> copy = path.OpenFile(ModeRead | ModeWrite, true);
        ASSERT_TRUE(copy && copy->SetSize(0) &&
                    copy->WriteAt(0, static_cast<u64>(bytes.size()), bytes.constData(), nullptr));
    }

    void TearDown() override
    {
        folder = nullptr;
        RootDirectory::Get()
            ->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false)
            ->Remove(String("skinmasker"), true);
    }

    u32 Field32(int offset) const
    {
        return LittleEndian::Read32(reinterpret_cast<const u8*>(bytes.constData()) + offset);
    }
    u16 Field16(int offset) const
    {
        return LittleEndian::Read16(reinterpret_cast<const u8*>(bytes.constData()) + offset);
    }

    QByteArray bytes;
    RefPointer<Directory> folder;
    Path path;
};

// An 8-bit indexed bitmap, run-length encoded: the one form the mask reader takes.
TEST_F(MaskerBitmapTest, IsAnIndexedBitmapTheMaskReaderTakes)
{
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    // The BMP header holds the file size at 2, the info header size at 14, the planes at 26, the
    // bits per pixel at 28 and the compression at 30, where 1 means 8-bit run-length encoding.
    EXPECT_EQ(Field32(2), static_cast<u32>(bytes.size()));
    EXPECT_EQ(Field32(14), 40u);
    EXPECT_EQ(Field16(26), 1u);
    EXPECT_EQ(Field16(28), 8u);
    EXPECT_EQ(Field32(30), 1u);

    RefPointer<BitmapMask> mask = Make<BitmapMask>();
    ASSERT_TRUE(mask->LoadFromBMP(path));
    // The dial area starts at y 105 and is 147 high, so the mask must reach down to 252.
    EXPECT_GE(mask->GetWidth(), 147.0f);
    EXPECT_GE(mask->GetHeight(), 105.0f + 147.0f);
}

// The hinge dial keys its hit test at (70, 70) of the area at (0, 105), 147
// by 147: the key is on the dial, the area's corners are not.
TEST_F(MaskerBitmapTest, TheDialAreaIsKeyedInsideTheDial)
{
    RefPointer<BitmapMask> mask = Make<BitmapMask>();
    ASSERT_TRUE(mask->LoadFromBMP(path));
    const Vector2 area(0.0f, 105.0f);
    const u8 key = mask->Contains(area + Vector2(70.0f, 70.0f));
    EXPECT_NE(key, 0);
    // The middle of the area is 73, so these points lie on its centre lines, three pixels from the
    // top and right edges (146 - 143 = 3). Finding the key there shows that the dial nearly fills
    // the area.
    EXPECT_EQ(mask->Contains(area + Vector2(73.0f, 3.0f)), key);
    EXPECT_EQ(mask->Contains(area + Vector2(143.0f, 73.0f)), key);
    for (const Vector2 corner :
         {Vector2(1.0f, 1.0f), Vector2(145.0f, 1.0f), Vector2(1.0f, 145.0f), Vector2(145.0f, 145.0f)})
        EXPECT_NE(mask->Contains(area + corner), key) << corner.x << ", " << corner.y;
}

} // namespace
} // namespace SkinImagesTest
