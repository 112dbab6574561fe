// What the metadata program learns of a model file, read through the storage layer.

#include "Plugins/QbzMetadataImporter.h"

#include "Plugins/QbzMetadata.h"
#include "QbzPluginsTestFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PluginsTest;

std::string JSON(const QbzMetadata& metadata)
{
    const AString json = metadata.ToJSON();
    return std::string(json.GetData(), json.GetLength());
}

class QbzMetadataImporterTest : public ::testing::Test
{
protected:
    bool Import(const std::string& name)
    {
        metadata = QbzMetadata();
        return QbzMetadataImporter::Import(files.PathTo(name), metadata);
    }

    ScratchFiles files;
    QbzMetadata metadata;
};

TEST_F(QbzMetadataImporterTest, AVersion5FileGivesEveryAttribute)
{
    files.Write("model.qbzml", Version5Model);
    ASSERT_TRUE(Import("model.qbzml"));
    EXPECT_EQ(JSON(metadata), Version5Json);
}

TEST_F(QbzMetadataImporterTest, AQBZGivesWhatTheModelInsideGives)
{
    files.WriteArchive("model.qbz", {{"IMAGE100.QBZML", Version5Model}, {"IMAGE100.PNG", PNGBytes()}});
    ASSERT_TRUE(Import("model.qbz"));
    EXPECT_EQ(JSON(metadata), Version5Json);
}

// The version 5 reader fails on the version, the version 4 reader reads it; a creator
// without a major version is the name alone.
TEST_F(QbzMetadataImporterTest, AVersion4FileIsReadByTheOlderReader)
{
    files.Write("old.qbzml", Version4Model);
    ASSERT_TRUE(Import("old.qbzml"));
    EXPECT_EQ(metadata.version, String("4"));
    EXPECT_EQ(metadata.creator, String("Builder"));
    EXPECT_EQ(metadata.numberOfBricks, 1u);
    ASSERT_EQ(metadata.listOfBricks.GetSize(), 1u);
    EXPECT_EQ(metadata.listOfBricks[0], String("3003"));
}

TEST_F(QbzMetadataImporterTest, AModelWithoutMetaStillGetsVersionAndBricks)
{
    files.Write("bare.qbzml", "<QBZML versionMajor=\"5\"><Bricks/></QBZML>");
    ASSERT_TRUE(Import("bare.qbzml"));
    EXPECT_EQ(JSON(metadata), "{\"version\": \"5\", \"numberOfBricks\": 0, \"listOfBricks\": []}\n");
}

// A model whose stored instruction or one of whose parts cannot be used is still that model:
// its metadata is what the rest of it says.
TEST_F(QbzMetadataImporterTest, AModelWithAFaultyInstructionOrPartStillGivesItsMetadata)
{
    const struct
    {
        const char* name;
        std::string bytes;
        const char* version;
    } cases[] = {
        {"guide5.qbzml",
         "<QBZML versionMajor=\"5\"><Bricks><Brick refID=\"0\" designID=\"3001\"><Part refID=\"1\" "
         "designID=\"3001\" materials=\"21\"><Bone refID=\"2\"/></Part></Brick></Bricks><BuildingInstructions>"
         "<BuildingInstruction><Step><PartRef partRef=\"9\"/></Step></BuildingInstruction></BuildingInstructions>"
         "</QBZML>",
         "5"},
        {"guide4.qbzml",
         "<QBZML versionMajor=\"4\"><Scene><Model><Group refID=\"0\"><Part refID=\"0\" designID=\"3001\" "
         "materialID=\"21\"/></Group></Model></Scene><BuildingInstructions><BuildingInstruction><Step>"
         "<PartRef partRefID=\"9\"/></Step></BuildingInstruction></BuildingInstructions></QBZML>",
         "4"},
        {"part4.qbzml",
         "<QBZML versionMajor=\"4\"><Scene><Model><Group refID=\"0\"><Part refID=\"0\" designID=\"3001\" "
         "materialID=\"21\"/><Part refID=\"1\" designID=\"3003\"/></Group></Model></Scene></QBZML>",
         "4"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        files.Write(entry.name, entry.bytes);
        ASSERT_TRUE(Import(entry.name));
        EXPECT_EQ(metadata.version, String(entry.version));
        ASSERT_EQ(metadata.listOfBricks.GetSize(), 1u);
        EXPECT_EQ(metadata.listOfBricks[0], String("3001"));
    }
}

// Each of these is refused, and the metadata is left as it was.
TEST_F(QbzMetadataImporterTest, DamagedOrForeignFilesGiveNothing)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.qbzml", ""},
        {"prose.qbzml", "Dear reader, this is a letter.\n"},
        {"cut.qbzml", std::string(Version5Model).substr(0, 300)},
        {"version3.qbzml", "<QBZML versionMajor=\"3\"><Bricks/></QBZML>"},
        {"picture.qbz", PNGBytes()},
        {"zip-start.qbz", std::string("PK\x03\x04\x14\0\0\0", 8)},
    };
    for (const auto& entry : cases)
    {
        files.Write(entry.name, entry.bytes);
        metadata = QbzMetadata();
        metadata.version = String("untouched");
        EXPECT_FALSE(QbzMetadataImporter::Import(files.PathTo(entry.name), metadata)) << entry.name;
        EXPECT_EQ(metadata.version, String("untouched")) << entry.name;
    }
    files.WriteArchive("no-model.qbz", {{"IMAGE100.PNG", PNGBytes()}});
    EXPECT_FALSE(Import("no-model.qbz"));
    EXPECT_FALSE(Import("missing.qbzml"));
}

// A file manager runs the program on every file it shows: a file of a hundred thousand
// authors, named twice each, and as many bricks of distinct designs is gathered in one
// pass. Looked up in the lists themselves, these take many minutes and the suite runs out
// of the time its test properties give it.
TEST(QbzMetadataImporterScaleTest, HundredsOfThousandsOfNamesAndDesignsAreGatheredInOnePass)
{
    constexpr unsigned count = 100000;
    std::string model = "<QBZML versionMajor=\"5\"><Meta>";
    for (unsigned round = 0; round < 2; ++round)
    {
        for (unsigned i = 0; i < count; ++i)
            model += "<Author name=\"author " + std::to_string(i) + "\"/>";
    }
    model += "</Meta><Bricks>";
    // Six and seven digits, so that the order as text is not the order as numbers; beyond
    // the designs the reader replaces or splits.
    std::vector<std::string> designs;
    for (unsigned i = 0; i < count; ++i)
    {
        const std::string id = std::to_string(i);
        const std::string design = std::to_string(100000 + 11 * i);
        designs.push_back(design);
        model += "<Brick refID=\"" + id + "\" designID=\"" + design + "\"><Part refID=\"" + id +
                 "\" designID=\"" + design + "\" materials=\"21\"><Bone refID=\"" + id +
                 "\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part></Brick>";
    }
    model += "</Bricks></QBZML>";
    std::sort(designs.begin(), designs.end());

    ScratchFiles files;
    files.Write("large.qbzml", model);
    QbzMetadata metadata;
    ASSERT_TRUE(QbzMetadataImporter::Import(files.PathTo("large.qbzml"), metadata));
    EXPECT_EQ(metadata.numberOfBricks, count);
    ASSERT_EQ(metadata.authors.GetSize(), count);
    for (unsigned i = 0; i < count; ++i)
        ASSERT_EQ(metadata.authors[i], String(("author " + std::to_string(i)).c_str())) << i;
    ASSERT_EQ(metadata.listOfBricks.GetSize(), count);
    for (unsigned i = 0; i < count; ++i)
        ASSERT_EQ(metadata.listOfBricks[i], String(designs[i].c_str())) << i;
}

TEST(QbzMetadataTest, TextIsEscapedForJSON)
{
    QbzMetadata metadata;
    metadata.version = String("5");
    metadata.authors.Append(String("back\\slash \"quote\"\ttab"));
    metadata.listOfBricks.Append(String("1"));
    metadata.numberOfBricks = 1;
    EXPECT_EQ(JSON(metadata), "{\"version\": \"5\", \"authors\": [\"back\\\\slash \\\"quote\\\"\\u0009tab\"], "
                              "\"numberOfBricks\": 1, \"listOfBricks\": [\"1\"]}\n");
}

} // namespace
} // namespace VARO
