/*
 * Creates 2D, mutable, cube and volume textures through the recorded renderer and checks the exact
 * driver calls and the bytes uploaded. Creation validates the image, generates a name, uploads the
 * base level and, in some mip modes, smaller levels computed on the CPU; a driver error on the way
 * deletes the name and gives no texture. Mutable textures expose a bitmap whose Commit uploads it
 * again and tells connected observers. Queued driver errors are consumed in the order in which the
 * texture code asks for them, so those tests depend on that sequence.
 */
#include "Render/OpenGLRender/OpenGLTexture.h"

#include "Render/OpenGLRender/OpenGLTexture2DMutable.h"
#include "Render/OpenGLRender/TextureObserver.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// googletest builds a new fixture object for each test, so every test starts with its own renderer
// and recorder.
class TextureTest : public ::testing::Test
{
protected:
    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
};

TEST(TextureStorage, EachSideIsTheNextPowerOfTwo)
{
    // Exact powers stay as they are, one above goes to the next (1025 gives 2048), and 0 gives 1,
    // so storage always has a usable side.
    const std::pair<u32, u32> cases[] = {{0, 1}, {1, 1}, {3, 4}, {60, 64}, {100, 128}, {1024, 1024}, {1025, 2048}};
    for (const auto& [side, storage] : cases)
        EXPECT_EQ(OpenGLTexture::StorageSide(side), storage) << side;
}

TEST_F(TextureTest, ASmallerImageSitsTopLeftInZeroedStorage)
{
    // The last argument fills the pixels with 0xAB, which tells image bytes from the zero padding.
    TestImage image(100, 60, 0x40000220u, 4, 0xAB);
    RefPointer<Texture> texture = driver.Make(ImageArgs(image));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetType(), Texture::kTwoDimensional);
    EXPECT_EQ(texture->GetSize(), Vector2(100.0f, 60.0f));
    EXPECT_EQ(texture->GetStorageSize(), Vector2(128.0f, 64.0f));
    EXPECT_EQ(texture->GetAlphaMode(), 2u);
    EXPECT_FALSE(texture->IsMutable());
    // An immutable texture gives out no bitmap, so there is nothing to commit later.
    EXPECT_FALSE(texture->GetBitmap(0));
    EXPECT_TRUE(recorder.Contains(
        Call::Call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 128, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, 1)));
    ASSERT_EQ(recorder.GetUploads().size(), 1u);
    const std::vector<u8>& uploaded = recorder.GetUploads()[0];
    ASSERT_EQ(uploaded.size(), 128u * 64u * 4u);
    // Reads the first byte of a pixel. Rows are 128 pixels apart, the storage width and not the
    // image's 100, so at(99, 59) is byte (59 * 128 + 99) * 4 = 30604.
    const auto at = [&](u32 x, u32 y) { return uploaded[(y * 128 + x) * 4]; };
    EXPECT_EQ(at(0, 0), 0xAB);
    // The last pixel of the image; the three checks after it take the first column to its right,
    // the far corner and the first row below it.
    EXPECT_EQ(at(99, 59), 0xAB);
    EXPECT_EQ(at(100, 0), 0x00);
    EXPECT_EQ(at(127, 63), 0x00);
    EXPECT_EQ(at(0, 60), 0x00);
}

TEST_F(TextureTest, FormatsDecideAlphaModeAndRefusal)
{
    struct Case
    {
        u32 format;
        u32 bytesPerPixel;
        bool accepted;
        u32 alphaMode;
    };
    // Accepted formats of three bytes a pixel report alpha mode 0 and the other accepted ones 2.
    // For refused formats the mode in the table isn't looked at.
    const Case cases[] = {
        {0x118u, 3, true, 0},        {0x218u, 3, true, 0},         {0x230u, 6, true, 2},
        {0x40000820u, 4, true, 2},   {0x40000420u, 4, false, 0},   {0x120u, 4, false, 0},
        {0x40000880u, 16, true, 2},  {0x8u, 1, true, 2},
    };
    for (const Case& test : cases)
    {
        TestImage image(4, 4, test.format, test.bytesPerPixel);
        recorder.ClearCalls();
        RefPointer<Texture> texture = driver.Make(ImageArgs(image));
        EXPECT_EQ(static_cast<bool>(texture), test.accepted) << std::hex << test.format;
        if (texture)
            EXPECT_EQ(texture->GetAlphaMode(), test.alphaMode) << std::hex << test.format;
        else
            EXPECT_EQ(recorder.CountCalls("glGenTextures"), 0u) << std::hex << test.format;
    }
}

TEST_F(TextureTest, CompressionOnlyWithTheExtensionAndTheMipModesThatAskForIt)
{
    TestImage image(8, 8, 0x218u, 3);
    // Modes 3 and 2 ask for compression, while modes 2 and 1 ask for smaller levels. Mode 2
    // therefore does both and mode 0 neither.
    const std::pair<u32, GLint> cases[] = {{3, GL_COMPRESSED_RGB_ARB}, {2, GL_COMPRESSED_RGB_ARB}, {1, GL_RGB8},
                                           {0, GL_RGB8}};
    for (const auto& [mipMode, internalFormat] : cases)
    {
        recorder.ClearCalls();
        ASSERT_TRUE(driver.Make(ImageArgs(image, 0, mipMode)));
        EXPECT_TRUE(recorder.Contains(
            Call::Call("glTexImage2D", GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, 1)))
            << mipMode;
        const std::string levelOne =
            Call::Call("glTexImage2D", GL_TEXTURE_2D, 1, internalFormat, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, 1);
        EXPECT_EQ(recorder.Contains(levelOne), mipMode == 1 || mipMode == 2)
            << mipMode;
    }
    // This renderer's extension list lacks texture compression, so mode 3 has to fall back to
    // plain GL_RGB8 instead of failing.
    RecordedRenderer plain("GL_EXT_framebuffer_object");
    ASSERT_TRUE(plain.Make(ImageArgs(image, 0, 3)));
    EXPECT_TRUE(plain.recorder.Contains(
        Call::Call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, 1)));
}

TEST_F(TextureTest, AnyDriverErrorFailsCreationAndDeletesTheName)
{
    for (const GLenum error : {GL_INVALID_OPERATION, GL_OUT_OF_MEMORY})
    {
        TestImage image(4, 4, 0x40000220u, 4);
        recorder.ClearCalls();
        // Drained before the upload, then read after it.
        recorder.QueueError(GL_NO_ERROR);
        // Each error query takes one queued value. The leading GL_NO_ERROR ends the draining of
        // old errors; this one is then seen as the result of the upload.
        recorder.QueueError(error);
        EXPECT_FALSE(driver.Make(ImageArgs(image))) << error;
        EXPECT_EQ(recorder.CountCalls("glDeleteTextures"), 1u) << error;
    }
}

TEST_F(TextureTest, ImagesThatDoNotHoldTheirRowsAreRefused)
{
    TestImage image(16, 16, 0x40000220u, 4);
    // The copies change the description only; all but the null one still point at the pixels owned
    // by image.
    BitmapData shortBuffer = image.data;
    shortBuffer.size -= 1;
    BitmapData narrowRows = image.data;
    // Sixteen pixels of four bytes need 64 bytes a row, and this claims 60.
    narrowRows.rowBytes = 16 * 4 - 4;
    BitmapData noPixels = image.data;
    noPixels.pixels = nullptr;
    for (const BitmapData& bad : {shortBuffer, narrowRows, noPixels})
    {
        Texture::CreateArgs2D args;
        args.image = bad;
        EXPECT_FALSE(driver.Make(args));
    }
}

TEST_F(TextureTest, MutableTexturesUploadTheirBitmapOnCommit)
{
    Texture::MutableCreateArgs2D args;
    args.width = 10;
    args.height = 3;
    args.format = 0x40000820u;
    args.alphaMode = 2;
    RefPointer<Texture> texture = driver.Make(args);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->IsMutable());
    EXPECT_EQ(texture->GetStorageSize(), Vector2(16.0f, 4.0f));
    RefPointer<BitmapObject> bitmap = texture->GetBitmap(0);
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(texture->GetBitmap(1));
    // The bitmap is wider than the texture but narrower than its storage: 10 pixels become 12,
    // giving rows of 48 bytes and 144 bytes for three rows, while the storage is 16 by 4.
    EXPECT_EQ(bitmap->data.rowBytes, 12u * 4u);
    EXPECT_EQ(bitmap->data.size, 12u * 4u * 3u);
    recorder.ClearCalls();
    bitmap->Commit();
    EXPECT_TRUE(recorder.Contains(
        Call::Call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 12, 3, GL_RGBA, GL_UNSIGNED_BYTE, 1)));
    // Commit must leave no texture bound on the target once it is done.
    EXPECT_EQ(recorder.GetCalls().back(), Call::Call("glBindTexture", GL_TEXTURE_2D, 0));
}

// Narrow textures and half floats read exactly what their bitmaps hold; the
// recorder copies what the driver would read, so an overread shows.
TEST_F(TextureTest, UploadsStayInsideTheirBitmaps)
{
    struct Case
    {
        u32 width;
        u32 format;
        u32 uploadWidth;
        GLenum pixelType;
    };
    // A width of 5 uploads as 8, just as 10 became 12 in the test above. Widths 2 and 1 stay as
    // they are: their storage is no wider, and GL rejects a sub-image that reaches beyond it.
    const Case cases[] = {{2, 0x40000820u, 2, GL_UNSIGNED_BYTE},
                          {1, 0x218u, 1, GL_UNSIGNED_BYTE},
                          {8, 0x40000840u, 8, GL_HALF_FLOAT_ARB},
                          {5, 0x230u, 8, GL_HALF_FLOAT_ARB}};
    for (const Case& test : cases)
    {
        Texture::MutableCreateArgs2D args;
        args.width = test.width;
        args.height = 3;
        args.format = test.format;
        RefPointer<Texture> texture = driver.Make(args);
        ASSERT_TRUE(texture);
        recorder.ClearCalls();
        texture->GetBitmap(0)->Commit();
        const std::vector<std::string> names = recorder.GetCallNames();
        ASSERT_EQ(recorder.CountCalls("glTexSubImage2D"), 1u);
        // Names and full calls are parallel lists, so the position in one serves for the other.
        // The count asserted before guarantees that the search finds an entry.
        const auto upload = std::find(names.begin(), names.end(), "glTexSubImage2D") - names.begin();
        // Looks for the width followed by the height 3, for example ", 8, 3, ".
        EXPECT_NE(recorder.GetCalls()[upload].find(", " + std::to_string(test.uploadWidth) + ", 3, "),
                  std::string::npos)
            << recorder.GetCalls()[upload];
        EXPECT_NE(recorder.GetCalls()[upload].find(std::to_string(test.pixelType)), std::string::npos);
        // Row length is context state, not texture state; left set, it would make later uploads
        // step through their rows wrongly.
        EXPECT_EQ(recorder.GetUnpack(GL_UNPACK_ROW_LENGTH), 0);
    }
}

// Notes the face of each change it hears. With detachOnChange it disconnects from inside the
// notification, which alters the texture's observers while they are being told.
class CountingObserver : public TextureObserver
{
public:
    void OnTextureChanged(u32 face) override
    {
        faces.push_back(face);
        if (detachOnChange)
            Disconnect();
    }
    std::vector<u32> faces;
    bool detachOnChange = false;
};

TEST_F(TextureTest, ObserversHearCommitsEvenWhenOneLeavesMeanwhile)
{
    Texture::MutableCreateArgs2D args;
    args.width = 4;
    args.height = 4;
    args.format = 0x40000820u;
    RefPointer<Texture> texture = driver.Make(args);
    ASSERT_TRUE(texture);
    RefPointer<CountingObserver> leaving = Make<CountingObserver>();
    RefPointer<CountingObserver> staying = Make<CountingObserver>();
    leaving->detachOnChange = true;
    leaving->Connect(texture.Get());
    staying->Connect(texture.Get());
    // The leaving observer hears this commit and goes; the staying one must still hear it, and the
    // second commit as well. That gives one entry against two.
    texture->GetBitmap(0)->Commit();
    texture->GetBitmap(0)->Commit();
    EXPECT_EQ(leaving->faces, std::vector<u32>{0});
    EXPECT_EQ(staying->faces, (std::vector<u32>{0, 0}));
    // Locals are destroyed in reverse order, so this observer goes before the texture; it ends the
    // connection first.
    staying->Disconnect();
}

TEST_F(TextureTest, ReleasedTexturesIgnoreCommitsAndForgetTheirName)
{
    Texture::MutableCreateArgs2D args;
    args.width = 4;
    args.height = 4;
    args.format = 0x40000820u;
    RefPointer<Texture> texture = driver.Make(args);
    ASSERT_TRUE(texture);
    // Held separately so that the bitmap outlives both the texture's driver resources and the
    // texture object.
    RefPointer<BitmapObject> bitmap = texture->GetBitmap(0);
    // Read before the release, since the handle becomes kNoName afterwards.
    const u32 name = texture->GetHandle(0);
    recorder.ClearCalls();
    texture->ReleaseResources();
    EXPECT_EQ(recorder.GetCalls(), std::vector<std::string>{Call::Call("glDeleteTextures", 1, name)});
    EXPECT_EQ(texture->GetHandle(0), OpenGLTexture::kNoName);
    recorder.ClearCalls();
    // Committed once with the texture alive but released and once with the texture gone; neither
    // may reach the driver.
    bitmap->Commit();
    texture = nullptr;
    bitmap->Commit();
    EXPECT_TRUE(recorder.GetCalls().empty());
}

TEST_F(TextureTest, CubeAndVolumeTexturesUploadEveryFaceAndSlice)
{
    TestImage face(4, 4, 0x40000220u, 4);
    Texture::CreateArgsCube cube;
    // All six faces describe the same pixels, which is enough because the uploads are merely
    // counted.
    for (BitmapData& data : cube.faces)
        data = face.data;
    RefPointer<Texture> cubeTexture = driver.Make(cube);
    ASSERT_TRUE(cubeTexture);
    EXPECT_EQ(cubeTexture->GetType(), Texture::kCube);
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 6u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glTexGeni", GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP)));

    // Slices lie one below the other in a single image: three slices of three rows make it nine
    // rows high.
    TestImage slices(3, 3 * 3, 0x40000220u, 4);
    Texture::CreateArgs3D volume;
    volume.width = 3;
    volume.height = 3;
    volume.depth = 3;
    volume.image = slices.data;
    RefPointer<Texture> volumeTexture = driver.Make(volume);
    ASSERT_TRUE(volumeTexture);
    EXPECT_EQ(volumeTexture->GetType(), Texture::kThreeDimensional);
    EXPECT_EQ(volumeTexture->GetStorageSize(), Vector2(4.0f, 4.0f));
    // Four slices would need twelve rows where the image has nine, so creation must refuse and not
    // read past the end.
    volume.depth = 4;
    EXPECT_FALSE(driver.Make(volume)) << "the image holds three slices only";
}

// Gives the values in the machine's own byte order, as they lie in an image. The half float case
// uses it for ties: 0x3C00 with 0x3C01 gives 0x3C00 and 0x3C01 with 0x3C02 gives 0x3C02, the
// neighbour whose last bit is zero.
template <class Value>
std::vector<u8> BytesOf(std::initializer_list<Value> values)
{
    std::vector<u8> bytes(values.size() * sizeof(Value));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// Each level below the storage is uploaded by the texture itself, half the size
// of the one above, every component the rounded mean of those it covers.
TEST_F(TextureTest, MipmappedTexturesUploadEveryLevelTheyBuild)
{
    struct Level
    {
        GLsizei width;
        GLsizei height;
        std::vector<u8> pixels;
    };
    struct Case
    {
        const char* name;
        u32 width;
        u32 height;
        u32 format;
        u32 bytesPerPixel;
        std::vector<u8> pixels;
        GLenum pixelFormat;
        GLenum pixelType;
        GLint internalFormat;
        // Starts at level 1. The base level isn't listed, which is why the counts below add one.
        std::vector<Level> levels;
    };
    // In the first case the reds 0, 1, 1, 1 average 0.75 and give 1, the greens 10.5 and give 11,
    // the alphas 191.25 and give 191. A level is built from the rounded one above it: the column
    // 0, 255, 100, 101 becomes 128, 101 and then 115, where averaging the base directly would give
    // 114. Padding counts as zero, so in the image three pixels wide the last red, 200, is
    // averaged with 0 to 100.
    const Case cases[] = {
        {"four channels, halves round up, alpha like colour", 2, 2, 0x40000820u, 4,
         {0, 10, 255, 0, 1, 10, 255, 255, 1, 11, 255, 255, 1, 11, 254, 255}, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
         {{1, 1, {1, 11, 255, 191}}}},
        {"one channel, a column", 1, 4, 0x8u, 1, {0, 255, 100, 101}, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8,
         {{1, 2, {128, 101}}, {1, 1, {115}}}},
        {"three channels, padded to a power of two", 3, 1, 0x218u, 3, {30, 60, 90, 31, 61, 91, 200, 100, 50}, GL_RGB,
         GL_UNSIGNED_BYTE, GL_RGB8, {{2, 1, {31, 61, 91, 100, 50, 25}}, {1, 1, {66, 56, 58}}}},
        {"packed four channels, a row", 4, 1, 0x40000620u, 4, {0, 0, 0, 0, 2, 4, 6, 8, 10, 20, 30, 40, 11, 21, 31, 41},
         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA8,
         {{2, 1, {1, 2, 3, 4, 11, 21, 31, 41}}, {1, 1, {6, 12, 17, 23}}}},
        {"half floats round to even", 2, 1, 0x40000840u, 8,
         BytesOf<u16>({0x3C00, 0x3C00, 0x3C01, 0xBC00, 0x4000, 0x3C01, 0x3C02, 0x3C00}), GL_RGBA, GL_HALF_FLOAT_ARB,
         GL_RGBA16F_ARB, {{1, 1, BytesOf<u16>({0x3E00, 0x3C00, 0x3C02, 0x0000})}}},
        {"floats", 1, 2, 0x260u, 12, BytesOf<float>({1.0f, -1.0f, 3e38f, 3.0f, 0.5f, 3e38f}), GL_RGB, GL_FLOAT,
         GL_RGB32F_ARB, {{1, 1, BytesOf<float>({2.0f, -0.25f, 3e38f})}}},
    };
    for (const Case& test : cases)
    {
        TestImage image(test.width, test.height, test.format, test.bytesPerPixel);
        // The table's pixels replace the image's own, so the sizes must agree or the description
        // in data would no longer fit.
        ASSERT_EQ(image.pixels.size(), test.pixels.size()) << test.name;
        image.pixels = test.pixels;
        // Assigning a vector may move its storage, so the description is pointed at the pixels
        // again.
        image.data.pixels = image.pixels.data();
        recorder.ClearCalls();
        // Counting from here keeps the indices right whether or not ClearCalls also drops earlier
        // uploads.
        const std::size_t uploadsBefore = recorder.GetUploads().size();
        ASSERT_TRUE(driver.Make(ImageArgs(image, 0, 1))) << test.name;
        EXPECT_EQ(recorder.CountCalls("glTexImage2D"), test.levels.size() + 1) << test.name;
        const std::vector<std::vector<u8>>& uploads = recorder.GetUploads();
        ASSERT_EQ(uploads.size(), uploadsBefore + test.levels.size() + 1) << test.name;
        for (std::size_t level = 1; level <= test.levels.size(); ++level)
        {
            const Level& expected = test.levels[level - 1];
            EXPECT_TRUE(recorder.Contains(Call::Call("glTexImage2D", GL_TEXTURE_2D, level, test.internalFormat,
                                                     expected.width, expected.height, 0, test.pixelFormat,
                                                     test.pixelType, 1)))
                << test.name << " level " << level;
            // Bytes are compared, so results must be exact. In the float case two values of 3e38
            // have to average to 3e38, although their sum exceeds the range of a float.
            EXPECT_EQ(uploads[uploadsBefore + level], expected.pixels) << test.name << " level " << level;
        }
        // Neither way of having the driver build the levels may be used, as it would replace the
        // ones uploaded here.
        EXPECT_EQ(recorder.CountCalls("glGenerateMipmapEXT"), 0u) << test.name;
        EXPECT_FALSE(recorder.Contains(Call::Call("glTexParameteri", GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE)))
            << test.name;
    }
}

TEST_F(TextureTest, EveryCubeFaceGetsItsOwnLevels)
{
    TestImage face(4, 4, 0x40000220u, 4);
    Texture::CreateArgsCube cube;
    // Mode 2 also asks for compression, yet the expected format below is plain GL_RGBA8: the
    // compressed format seen earlier was for three-channel images.
    cube.mipMode = 2;
    for (BitmapData& data : cube.faces)
        data = face.data;
    ASSERT_TRUE(driver.Make(cube));
    // A side of 4 gives levels of 4, 2 and 1, so three uploads for each of the six faces.
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 6u * 3u);
    // The six face targets are consecutive values in GL, so counting up from positive X visits
    // them all.
    for (GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X; target < GL_TEXTURE_CUBE_MAP_POSITIVE_X + 6; ++target)
        EXPECT_TRUE(
            recorder.Contains(Call::Call("glTexImage2D", target, 2, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, 1)))
            << target;
}

// A level the driver refuses leaves the texture incomplete, which samples black.
TEST_F(TextureTest, ADriverErrorOnASmallerLevelFailsCreation)
{
    TestImage image(4, 4, 0x40000220u, 4);
    // The three values answer, in turn, the draining before the uploads, the check after the base
    // level and the check after level 1. The image has a further 1 by 1 level, so stopping at two
    // uploads shows that the error ended the work.
    recorder.QueueError(GL_NO_ERROR);
    recorder.QueueError(GL_NO_ERROR);
    recorder.QueueError(GL_OUT_OF_MEMORY);
    EXPECT_FALSE(driver.Make(ImageArgs(image, 0, 1)));
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 2u) << "nothing is uploaded after the refused level";
    EXPECT_EQ(recorder.CountCalls("glDeleteTextures"), 1u);
}

} // namespace
