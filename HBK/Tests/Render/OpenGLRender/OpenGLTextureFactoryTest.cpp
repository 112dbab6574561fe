/*
 * Loads PNG files from an in-memory volume through the renderer's texture factory and checks what
 * reaches the recorded driver: sizes, pixels, cached loads, refusals and texture bindings. The
 * fixture gives each test a folder of its own; Write puts bytes there and Load turns a file name
 * into load arguments. The last test also covers the decode-ahead store, first as a local object
 * and then as the program-wide one that the factory draws from. Trace flags, the trace log and
 * that program-wide store are shared state, so tests that touch them restore or empty them.
 */
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

#include "Base/TraceHook.h"
#include "Storage/Directory.h"
#include "Render/OpenGLRender/ImageFilePrefetch.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "TextureTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

QByteArray EncodePNG(const QImage& image)
{
    // The buffer writes into this array by reference, so the array has to outlive it and holds the
    // finished PNG once save returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PlainPNG(int width, int height)
{
    // This format carries no alpha, yet a texture loaded from it is expected to report alpha mode
    // 2, like a transparent one.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    return EncodePNG(image);
}

class TextureFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the lookup below, which finds the memory volume through the
        // registered factories.
        RegisterStorageFactories();
        RefPointer<Directory> volume =
            RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        ASSERT_TRUE(volume);
        // Static, so it keeps counting across fixture objects: folders become textures1, textures2
        // and so on, and files with equal names in different tests have different paths.
        static u32 serial = 0;
        folderName = "textures";
        folderName.Append(++serial);
        folder = volume->OpenDirectory(folderName, true);
        ASSERT_TRUE(folder);
    }
    void TearDown() override
    {
        // Lets go of the folder before removing it from the volume.
        folder = nullptr;
        if (RefPointer<Directory> volume =
                RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false))
            volume->Remove(folderName, true);
    }

    // A failed ASSERT here leaves this helper alone; the calling test carries on.
    void Write(const char* name, const QByteArray& bytes)
    {
        RefPointer<File> file = folder->OpenFile(String(name), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteAt(0, static_cast<u64>(bytes.size()), bytes.constData(), nullptr));
    }

    // Builds a path without opening the file, so it serves for names that were not written, such
    // as missing.png.
    Texture::LoadArgs2D Load(const char* name)
    {
        Texture::LoadArgs2D args;
        args.path.SetFromElement(folder.Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        return args;
    }

    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
    String folderName;
    RefPointer<Directory> folder;
};

TEST_F(TextureFactoryTest, AnImageLoadsOncePerNameInAnyCase)
{
    Write("Button.png", PlainPNG(100, 60));
    RefPointer<Texture> first = driver.Make(Load("Button.png"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetSize(), Vector2(100.0f, 60.0f));
    // Storage sides round up to powers of two: 100 becomes 128 and 60 becomes 64.
    EXPECT_EQ(first->GetStorageSize(), Vector2(128.0f, 64.0f));
    EXPECT_EQ(first->GetAlphaMode(), 2u);
    recorder.ClearCalls();
    EXPECT_EQ(driver.Make(Load("Button.png")), first);
    EXPECT_EQ(driver.Make(Load("BUTTON.PNG")), first);
    EXPECT_TRUE(recorder.GetCalls().empty()) << "a cached image is neither decoded nor uploaded again";

    // This was the last reference. The cache doesn't keep an image alive, so the next load has to
    // decode and upload it; the log was cleared before, which makes that upload the single one
    // counted.
    first = nullptr;
    RefPointer<Texture> again = driver.Make(Load("button.png"));
    ASSERT_TRUE(again);
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 1u) << "a released image is decoded again";
}

TEST_F(TextureFactoryTest, ImagesAboveTheLimitAreRefusedWithATraceLine)
{
    // The limit is inclusive: 1024 on both sides passes, while 1025 on either side alone is
    // refused.
    Write("edge.png", PlainPNG(1024, 1024));
    Write("wide.png", PlainPNG(1025, 10));
    Write("tall.png", PlainPNG(10, 1025));
    EXPECT_TRUE(driver.Make(Load("edge.png")));
    // The flags are global, so they are saved here and put back before the checks. The log's
    // current length marks where this test's lines begin.
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const u32 start = GetTraceLog().GetLength();
    EXPECT_FALSE(driver.Make(Load("wide.png")));
    EXPECT_FALSE(driver.Make(Load("tall.png")));
    const std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
    SetTraceFlags(savedFlags);
    EXPECT_NE(log.find("Images should not be larger than 1024 pixels: "), std::string::npos) << log;
    EXPECT_NE(log.find("wide.png"), std::string::npos) << log;
    EXPECT_NE(log.find("tall.png"), std::string::npos) << log;
    EXPECT_NE(log.find("Elapsed("), std::string::npos) << log;
}

TEST_F(TextureFactoryTest, FilesThatAreNotImagesOrAreMissingGiveNothing)
{
    Write("notes.png", QByteArray("this is no picture"));
    QByteArray truncated = PlainPNG(32, 32);
    // The first half still starts like a real PNG, so this covers a file that fails partway,
    // unlike the plain text above.
    truncated.truncate(truncated.size() / 2);
    Write("cut.png", truncated);
    for (const char* name : {"notes.png", "cut.png", "missing.png"})
    {
        recorder.ClearCalls();
        EXPECT_FALSE(driver.Make(Load(name))) << name;
        // Refusal must come before a texture name is generated, so there is nothing to delete
        // afterwards.
        EXPECT_EQ(recorder.CountCalls("glGenTextures"), 0u) << name;
    }
}

TEST_F(TextureFactoryTest, TransparentImagesArePremultipliedBlueGreenRedAlpha)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 128));
    Write("glass.png", EncodePNG(image));
    recorder.ClearCalls();
    RefPointer<Texture> texture = driver.Make(Load("glass.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetStorageSize(), Vector2(512.0f, 256.0f));
    // 300 rounds up to 512 and 200 to 256.
    EXPECT_TRUE(recorder.Contains(
        Call::Call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 512, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, 1)));
    ASSERT_EQ(recorder.GetUploads().size(), 1u);
    const std::vector<u8>& pixel = recorder.GetUploads()[0];
    // Bytes run blue, green, red, alpha. With alpha 128 the colours scale to 50 * 128 / 255 = 25,
    // 100 to 50 and 200 to 100; the tolerance of 1 allows for different rounding. Alpha itself
    // stays 128.
    EXPECT_NEAR(pixel[0], 50 * 128 / 255, 1);
    EXPECT_NEAR(pixel[1], 100 * 128 / 255, 1);
    EXPECT_NEAR(pixel[2], 200 * 128 / 255, 1);
    EXPECT_EQ(pixel[3], 128);
}

// The 2D texture each unit ends with, replaying the recorded unit switches and binds
// from the unit that was active before them.
std::map<GLenum, long long> BoundPerUnit(const std::vector<std::string>& calls, GLenum activeUnit)
{
    std::map<GLenum, long long> bound;
    for (const std::string& call : calls)
    {
        unsigned long long first = 0;
        unsigned long long second = 0;
        // sscanf returns how many numbers it converted, so 1 or 2 here also proves that the call's
        // name matched. Binds to targets other than GL_TEXTURE_2D are passed over, and a later
        // bind on a unit replaces the earlier one.
        if (std::sscanf(call.c_str(), "glActiveTexture(%llu)", &first) == 1)
            activeUnit = static_cast<GLenum>(first);
        else if (std::sscanf(call.c_str(), "glBindTexture(%llu, %llu)", &first, &second) == 2 &&
                 first == GL_TEXTURE_2D)
            bound[activeUnit] = static_cast<long long>(second);
    }
    return bound;
}

// A texture made while another unit is active (the round-edge data textures are bound
// on units 4 to 6 just before a draw) must not take that unit's place, and unit 0, where
// textures are made, gets back what it had.
TEST_F(TextureFactoryTest, MakingATextureLeavesTheTexturesBoundOnEveryUnit)
{
    Write("edge.png", PlainPNG(8, 8));
    TestImage image(4, 4, 0x40000220u, 4);
    RefPointer<Texture> onUnitZero = driver.Make(ImageArgs(image));
    RefPointer<Texture> onUnitSix = driver.Make(ImageArgs(image));
    ASSERT_TRUE(onUnitZero && onUnitSix);
    // Unit 6 is set second so that it is the active one afterwards; the replay below starts from
    // that unit.
    driver.render->SetTexture(onUnitZero.Get(), 0);
    driver.render->SetTexture(onUnitSix.Get(), 6);

    struct Case
    {
        const char* what;
        // A callable, so the texture is made inside the loop, after the log has been cleared.
        std::function<RefPointer<Texture>()> make;
    };
    const Case cases[] = {
        {"image", [&] { return driver.Make(ImageArgs(image)); }},
        {"loaded image", [&] { return driver.Make(Load("edge.png")); }},
        {"render target", [&] { return driver.Make(TargetArgs(64, 64, true)); }},
    };
    for (const Case& c : cases)
    {
        recorder.ClearCalls();
        // Kept until the end of the pass, because deleting a texture also unbinds it in GL and
        // would blur what creation alone did.
        RefPointer<Texture> made = c.make();
        ASSERT_TRUE(made) << c.what;
        const std::map<GLenum, long long> bound = BoundPerUnit(recorder.GetCalls(), GL_TEXTURE0 + 6);
        const auto unitSix = bound.find(GL_TEXTURE0 + 6);
        // A unit missing from the map was not rebound at all, which is fine too. If it was
        // touched, its last bind must be the texture it held before.
        if (unitSix != bound.end())
        {
            EXPECT_EQ(unitSix->second, static_cast<long long>(onUnitSix->GetHandle(0))) << c.what;
        }
        const auto unitZero = bound.find(GL_TEXTURE0);
        if (unitZero != bound.end())
        {
            EXPECT_EQ(unitZero->second, static_cast<long long>(onUnitZero->GetHandle(0))) << c.what;
        }
        // The next bind on unit 6 comes from the renderer, which must still be right.
        EXPECT_EQ(driver.render->GetTexture(6), onUnitSix.Get()) << c.what;
    }
}

// Files decoded ahead are handed out once, with the pixels a decoding on the spot gives;
// a prefetched file the factory loads is taken from the prefetch, an oversized one still
// gets its trace line, and what nobody asked for goes with Clear.
TEST_F(TextureFactoryTest, PrefetchedImagesAreHandedOutOnceAsDecodedOnTheSpot)
{
    // Rows get alpha 128 and 188, so both hold partly transparent pixels, and no two pixels are
    // equal. Swapped, shifted or differently premultiplied pixels would show in the comparison.
    QImage picture(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixelColor(x, y, QColor(40 * x, 90 * y, 200, 128 + 60 * y));
    Write("picture.png", EncodePNG(picture));
    Write("loaded.png", PlainPNG(20, 10));
    Write("wide.png", PlainPNG(1025, 10));
    Write("broken.png", QByteArray("not an image at all"));
    BasicArray<Path> files;
    for (const char* name : {"picture.png", "loaded.png", "wide.png", "broken.png", "missing.png"})
        files.Append(Load(name).path);
    ImageFilePrefetch prefetch;
    prefetch.Start(files, OpenGLTextureFactory::kMaximumImageSide);
    // Counts the requested files, including the ones that can't be decoded.
    EXPECT_EQ(prefetch.GetWaitingCount(), 5u);

    ImageFilePrefetch::Decoded taken;
    // Take reports whether an untaken entry exists for the path, not whether decoding worked;
    // failed files are taken the same way and carry their reason in the result.
    ASSERT_TRUE(prefetch.Take(Load("picture.png").path, taken));
    // Decodes the same file directly with the same limit, as the reference for the prefetched
    // pixels.
    const ImageFilePrefetch::Decoded onTheSpot =
        ImageFilePrefetch::DecodeFile(Load("picture.png").path, OpenGLTextureFactory::kMaximumImageSide);
    EXPECT_EQ(taken.result, ImageDecoder::kDecoded);
    EXPECT_EQ(taken.width, 3u);
    EXPECT_EQ(taken.height, 2u);
    EXPECT_TRUE(taken.pixels == onTheSpot.pixels);
    EXPECT_FALSE(prefetch.Take(Load("picture.png").path, taken)) << "an image is handed out once";
    EXPECT_FALSE(prefetch.Take(Load("other.png").path, taken));

    struct Case
    {
        const char* name;
        ImageDecoder::Result result;
    };
    // A missing file gives the same result as one with unreadable contents; only the oversized one
    // is told apart.
    for (const Case& c : {Case{"wide.png", ImageDecoder::kTooLarge}, Case{"broken.png", ImageDecoder::kNotAnImage},
                          Case{"missing.png", ImageDecoder::kNotAnImage}})
    {
        ASSERT_TRUE(prefetch.Take(Load(c.name).path, taken)) << c.name;
        EXPECT_EQ(taken.result, c.result) << c.name;
    }
    // Five were started and four taken, so loaded.png is left.
    EXPECT_EQ(prefetch.GetWaitingCount(), 1u);
    prefetch.Clear();
    EXPECT_EQ(prefetch.GetWaitingCount(), 0u);

    // The factory takes what the program's prefetch holds.
    ImageFilePrefetch::Get().Start(files, OpenGLTextureFactory::kMaximumImageSide);
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const u32 start = GetTraceLog().GetLength();
    RefPointer<Texture> loaded = driver.Make(Load("loaded.png"));
    // The decoded-ahead refusal has to be turned into the trace line at this point, when the file
    // is asked for.
    EXPECT_FALSE(driver.Make(Load("wide.png")));
    const std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
    SetTraceFlags(savedFlags);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetSize(), Vector2(20.0f, 10.0f));
    EXPECT_NE(log.find("wide.png"), std::string::npos) << log;
    // The factory took loaded.png and wide.png out of five, leaving three.
    EXPECT_EQ(ImageFilePrefetch::Get().GetWaitingCount(), 3u);
    // This store outlives the test, so the three leftovers are dropped here.
    ImageFilePrefetch::Get().Clear();
}

} // namespace
