// The thumbnail of a model file: the stored picture unchanged, or nothing.

#include "Plugins/QbzThumbnail.h"

#include "QbzPluginsTestFiles.h"

#include <string>

namespace VARO {
namespace {

using namespace PluginsTest;

// Takes the length from the AString, so zero bytes inside a picture are compared too.
std::string Text(const AString& bytes)
{
    return std::string(bytes.GetData(), bytes.GetLength());
}

TEST(QbzThumbnailTest, AQBZGivesItsStoredPictureByteForByte)
{
    ScratchFiles files;
    files.WriteArchive("model.qbz", {{"IMAGE100.QBZML", Version5Model}, {"IMAGE100.PNG", PNGBytes()}});
    AString png;
    ASSERT_TRUE(QbzThumbnail::Read(files.PathTo("model.qbz"), png));
    EXPECT_EQ(Text(png), PNGBytes());
}

TEST(QbzThumbnailTest, PlainFilesAndContainersWithoutThePictureGiveNone)
{
    ScratchFiles files;
    files.Write("model.qbzml", Version5Model);
    files.Write("picture.png", PNGBytes());
    files.WriteArchive("no-picture.qbz", {{"IMAGE100.QBZML", Version5Model}});
    // In turn: a model outside a container, a picture outside a container, a container without the
    // picture, and a name that was not written.
    for (const char* name : {"model.qbzml", "picture.png", "no-picture.qbz", "missing.qbz"})
    {
        // Filled beforehand to show that a refused read leaves the caller's bytes alone.
        AString png("untouched");
        EXPECT_FALSE(QbzThumbnail::Read(files.PathTo(name), png)) << name;
        EXPECT_EQ(Text(png), "untouched") << name;
    }
}

TEST(QbzThumbnailTest, OnlyAPNGWithinTheLimitsIsHandedOn)
{
    std::string wrongSignature = PNGBytes();
    // Byte 1 is the P of the signature; length and sides stay valid, so only the signature can be
    // the reason for refusal.
    wrongSignature[1] = 'Q';
    std::string wrongChunk = PNGBytes();
    // Byte 12 is the first letter of IHDR, after 8 bytes of signature and 4 of chunk length.
    wrongChunk[12] = 'X';
    // Both limits are inclusive: a side of MaximumSide passes and one more fails, and padding by
    // MaximumBytes less the 35 bytes of the picture lands exactly on the byte limit. The cut at 20
    // bytes keeps the width but loses the height, and 0x80000000 would turn negative if a side
    // were read as a signed number.
    const struct
    {
        const char* name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"small", PNGBytes(), true},
        {"largest", PNGBytes(QbzThumbnail::MaximumSide, QbzThumbnail::MaximumSide), true},
        {"too wide", PNGBytes(QbzThumbnail::MaximumSide + 1, 1), false},
        {"too high", PNGBytes(1, QbzThumbnail::MaximumSide + 1), false},
        {"no width", PNGBytes(0, 1), false},
        {"no height", PNGBytes(1, 0), false},
        {"huge side", PNGBytes(0x80000000u, 1), false},
        {"cut in the header", PNGBytes().substr(0, 20), false},
        {"empty", "", false},
        {"wrong signature", wrongSignature, false},
        {"no header chunk first", wrongChunk, false},
        {"too many bytes", PNGBytes() + std::string(QbzThumbnail::MaximumBytes, '\0'), false},
        {"at the byte limit", PNGBytes() + std::string(QbzThumbnail::MaximumBytes - PNGBytes().size(), '\0'), true},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(QbzThumbnail::IsAcceptablePNG(AString(entry.bytes.data(), static_cast<u32>(entry.bytes.size()))),
                  entry.accepted)
            << entry.name;
    }

    // The same limits hold for what a container stores.
    ScratchFiles files;
    // The picture has the member name that the first test reads successfully, so it is refused for
    // its width of 4096 and not for being absent.
    files.WriteArchive("wide.qbz", {{"IMAGE100.PNG", PNGBytes(4096, 4)}});
    AString png;
    EXPECT_FALSE(QbzThumbnail::Read(files.PathTo("wide.qbz"), png));
}

} // namespace
} // namespace VARO
