/*
 * Tests how Load takes a model loader from a path to its Read, and how recorded errors turn into
 * text. Load is driven through ScriptedLoader, whose Read notes what it was given, so a read count
 * of 0 shows that Load itself turned the input away. The inputs are plain files in a scratch
 * folder, archive members written through storage, and one archive put together byte by byte whose
 * listing claims a gigabyte. After a Load the tests compare the flag word and the record texts.
 * The error tests at the end need no loader: they build records directly and compare what they
 * write.
 */
#include "ModelIO/ModelLoader.h"

#include "Base/Version.h"
#include "ModelIO/ModelLoaderError.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"
#include "Storage/File.h"
#include "Storage/Zip/ZipFileHeader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;

// Records what it was handed; fails with one record when told to.
class ScriptedLoader : public ModelLoader
{
public:
    // The result is false exactly when this call added a record. The target gets its name in both
    // outcomes, so a failing Read does not leave the tree as it was.
    bool Read(const AString& data, StorageScene2& target, u32 options) override
    {
        // Has to come before RecordError, or the new record would be cleared together with the old
        // ones.
        ResetErrors();
        ++reads;
        // Assigned from a character pointer, so the copy ends at the first zero byte. The inputs
        // here hold none, which lets lastData.size() stand for the size that was read.
        lastData = data.GetData();
        lastOptions = options;
        target.name = String("read");
        if (fail)
            RecordError(new ParserError());
        return !fail;
    }
    // What a reader of its own would record.
    void RecordOfKind(u32 kind) { RecordError(new Error(kind, String("scripted"))); }

    // Stays set until a test changes it, and affects Read alone, not the checks Load makes before
    // it.
    bool fail = false;
    // Counts over the loader's whole life and is not reset by a Load, so a test with several loads
    // compares the running total.
    int reads = 0;
    std::string lastData;
    u32 lastOptions = 0;
};

// The load ends before Read. Comparing the whole vector of texts also proves that there is exactly
// one record.
TEST(ModelLoaderTest, AMissingFileGivesOnePathErrorWithTheFullPath)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const Path missing = PathIn(folder.Native(), "missing.qbzml");

    EXPECT_FALSE(loader->Load(missing, *tree, 0));
    EXPECT_EQ(loader->reads, 0);
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::pathError);
    // The record writes the path in storage's own form, so the native folder path is converted the
    // same way before it goes into the expected text.
    const std::string folderText = ToStd(Platform::NativePathToPath(String(folder.Native().c_str())));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"pathError path " + folderText + "/missing.qbzml"});
    EXPECT_TRUE(tree->IsEmpty());
}

#ifndef NDEBUG
// The flag word sums the records up only while each has one kind: a reader that records
// none, or two at once, stops at the record.
TEST(ModelLoaderDeathTest, ARecordOfNoneOrOfTwoKindsStopsTheReader)
{
    // The threadsafe style runs the test binary again for each death check, so the child process
    // repeats the steps above the check. The death is demanded only in builds without NDEBUG,
    // hence the guard around this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    // A record of one kind is accepted, and its bit alone makes up the flag word.
    loader->RecordOfKind(ModelLoader::miscError);
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::miscError);
    for (const u32 kind : {ModelLoader::noError, ModelLoader::partError | ModelLoader::brickError})
        EXPECT_DEATH(loader->RecordOfKind(kind), "a load error is recorded without exactly one kind") << kind;
}
#endif

// The file exists and opens, so this is no path error: having no bytes counts as wrong content.
// The text starts with "unknown" because a record of the content kind writes that in place of a
// kind name, as the table in EveryRecordWritesItsText shows.
TEST(ModelLoaderTest, AnEmptyFileGivesOneContentErrorAndIsNeverRead)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();

    EXPECT_FALSE(loader->Load(folder.Write("empty.qbzml", ""), *tree, 0));
    EXPECT_EQ(loader->reads, 0);
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::contentError);
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail empty"});
    EXPECT_TRUE(tree->IsEmpty());
}

TEST(ModelLoaderTest, AReadableFileIsHandedToReadWithTheOptions)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();

    EXPECT_TRUE(loader->Load(folder.Write("model.qbzml", "<QBZML/>"), *tree, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(loader->reads, 1);
    EXPECT_EQ(loader->lastData, "<QBZML/>");
    EXPECT_EQ(loader->lastOptions, ModelLoader::LoadSkipJoints);
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
    EXPECT_TRUE(loader->GetErrors().IsEmpty());

    // The file still passes Load's own checks, so this failure comes from Read, and the record
    // made there must survive until Load has returned.
    loader->fail = true;
    EXPECT_FALSE(loader->Load(folder.Write("model.qbzml", "<QBZML/>"), *tree, 0));
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::parserError);
}

TEST(ModelLoaderTest, EveryLoadStartsWithoutTheRecordsOfTheLastOne)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const Path empty = folder.Write("empty.qbzml", "");
    const Path missing = PathIn(folder.Native(), "missing.qbzml");

    // Neither of these two loads reaches Read, so the ResetErrors in ScriptedLoader cannot do the
    // clearing: Load has to do it. Otherwise two records would be left, and the flag word would be
    // pathError | contentError.
    EXPECT_FALSE(loader->Load(missing, *tree, 0));
    EXPECT_FALSE(loader->Load(empty, *tree, 0));
    EXPECT_EQ(loader->GetErrors().GetSize(), 1u);
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::contentError);

    EXPECT_TRUE(loader->Load(folder.Write("model.qbzml", "x"), *tree, 0));
    EXPECT_TRUE(loader->GetErrors().IsEmpty());
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
}

// The member "IMAGE100.QBZML" of the archive "name" in `folder`, created with `bytes` when
// given (deflated, as every member written through storage is).
Path ArchiveMember(const ScratchFolder& folder, const char* name, const std::string* bytes)
{
    // An empty file of the archive's name opens as an empty archive.
    if (bytes != nullptr)
        folder.Write(name, "");
    // With null `bytes` nothing is created: the archive must already be in the folder, while the
    // returned path may name a member that does not exist.
    RefPointer<Directory> archive = OpenNativeFolder(folder.Native())->OpenDirectory(String(name), false);
    EXPECT_TRUE(archive);
    Path path;
    // Starting from the opened archive makes the path lead into it, so the member is reached
    // through storage and not as a native file.
    path.SetFromElement(archive.Get());
    EXPECT_TRUE(path.Append(String("IMAGE100.QBZML")));
    if (bytes != nullptr)
    {
        // Creation is asked for because the new archive has no member yet; all the bytes then go
        // in with one write at offset 0.
        RefPointer<File> member = path.OpenFile(ModeRead | ModeWrite, true);
        EXPECT_TRUE(member && member->WriteAt(0, bytes->size(), bytes->data(), nullptr));
    }
    return path;
}

// A folder where a file is expected, and a QBZ file of no bytes (an archive without the
// model member), say what they are.
TEST(ModelLoaderTest, AFolderIsNotAFileAndAnEmptyArchiveIsEmpty)
{
    ScratchFolder folder;
    // A directory with a model file's name: the path exists, so only its kind can tell that it is
    // not a model.
    std::filesystem::create_directory(std::filesystem::path(folder.Native()) / "model.qbzml");
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const std::string folderText = ToStd(Platform::NativePathToPath(String(folder.Native().c_str())));

    EXPECT_FALSE(loader->Load(PathIn(folder.Native(), "model.qbzml"), *tree, 0));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"pathError Description: not a file path " +
                                                             folderText + "/model.qbzml"});

    // The archive opens but has no members at all, which is reported as empty content and not as a
    // missing path.
    folder.Write("empty.qbz", "");
    EXPECT_FALSE(loader->Load(ArchiveMember(folder, "empty.qbz", nullptr), *tree, 0));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail empty"});
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::contentError);

    // An archive that holds other members but not the model still names the missing path.
    const std::string picture = "not a model";
    // ArchiveMember creates just the one name, so the member is written as IMAGE100.QBZML and then
    // renamed. That leaves a single IMAGE100.PNG, and looking up the model in an archive that is
    // not empty gives pathError, unlike the empty archive above.
    Path other = ArchiveMember(folder, "other.qbz", &picture);
    ASSERT_TRUE(other.GetDirectory()->RenameElement(String("IMAGE100.QBZML"), String("IMAGE100.PNG")));
    EXPECT_FALSE(loader->Load(ArchiveMember(folder, "other.qbz", nullptr), *tree, 0));
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::pathError);
    // Covers all three loads of this test, since the count is not reset between them.
    EXPECT_EQ(loader->reads, 0);
}

// A QBZ member that inflates far beyond any model is refused before it is inflated into
// memory; one below the bound is read with one copy of its bytes, not two.
TEST(ModelLoaderTest, AnArchiveMemberIsBoundedAndReadOnce)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const std::string model = "<QBZML versionMajor=\"5\"/>";

    // The padding brings the total to MaximumFileSize + 1 bytes, the smallest size above the
    // bound.
    const std::string huge = model + std::string(ModelLoader::MaximumFileSize + 1 - model.size(), ' ');
    const Path hugeMember = ArchiveMember(folder, "huge.qbz", &huge);
    // Reset after the archive is written, so that what writing it held does not count. The value
    // read right after the reset is the baseline for both loads below.
    ZipFileHeader::ResetPeakBlockBytes();
    const u64 heldBefore = ZipFileHeader::GetPeakBlockBytes();
    EXPECT_FALSE(loader->Load(hugeMember, *tree, 0));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail tooLarge"});
    EXPECT_EQ(loader->reads, 0);
    EXPECT_EQ(ZipFileHeader::GetPeakBlockBytes(), heldBefore) << "nothing of the member was held";

    // 8u << 20 is 8388608 bytes: 25 of model text and 8388583 spaces. That is large enough for a
    // second copy to show in the peak, and still below the bound.
    const std::string large = model + std::string((8u << 20) - model.size(), ' ');
    const Path largeMember = ArchiveMember(folder, "large.qbz", &large);
    // Writing the second archive can raise the peak again, so it is reset once more just before
    // the load being measured.
    ZipFileHeader::ResetPeakBlockBytes();
    EXPECT_TRUE(loader->Load(largeMember, *tree, 0));
    EXPECT_EQ(loader->lastData.size(), large.size());
    EXPECT_EQ(loader->lastData.substr(0, model.size()), model);
    EXPECT_EQ(ZipFileHeader::GetPeakBlockBytes(), heldBefore) << "the member went straight into the text";
}

// An archive of one deflated member that says it inflates to `inflated` bytes, with
// `stored` bytes of data that inflate to nothing: only its listing tells its size.
std::string ArchiveClaiming(const std::string& name, u32 stored, u32 inflated)
{
    std::string bytes;
    // Appends the low `size` bytes of `value`, lowest byte first, as ZIP stores its numbers:
    // put(0x04034b50, 4) appends 50 4B 03 04.
    const auto put = [&bytes](u32 value, int size) {
        for (int at = 0; at < size; ++at)
            bytes.push_back(static_cast<char>((value >> (8 * at)) & 0xFF));
    };
    // Writes either of the member's two headers, so that both claim the same sizes and name. The
    // central one has one more field near its start and five more before the name: without the
    // name it takes 46 bytes, the local one 30.
    const auto header = [&](bool central) {
        put(central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            put(20, 2);
        put(20, 2);
        put(0, 2);    // flags
        put(8, 2);    // deflated
        put(0, 2);    // time
        put(0x21, 2); // date
        // The checksum field: a fixed value that is not computed from the data.
        put(0x12345678, 4);
        put(stored, 4);
        put(inflated, 4);
        put(static_cast<u32>(name.size()), 2);
        put(0, 2); // extra
        if (central)
        {
            put(0, 2); // comment
            put(0, 2); // disk
            put(0, 2); // internal attributes
            put(0, 4); // external attributes
            // Zero, because the local header is the first thing in the archive.
            put(0, 4); // local header offset
        }
        bytes += name;
    };
    // The order is local header, data, listing, end record, and the offset and size of the listing
    // are taken from bytes.size() before more is appended. For a name of 14 characters and 1048577
    // stored bytes, centralOffset is 30 + 14 + 1048577 = 1048621 and centralSize is 46 + 14 = 60.
    header(false);
    bytes.append(stored, '\0');
    const u32 centralOffset = static_cast<u32>(bytes.size());
    header(true);
    const u32 centralSize = static_cast<u32>(bytes.size()) - centralOffset;
    // The end record, through which a reader finds the listing: two disk numbers of 0, the entry
    // count of 1 twice, the listing's size before its offset, and a comment length of 0.
    put(0x06054b50, 4);
    put(0, 2);
    put(0, 2);
    put(1, 2);
    put(1, 2);
    put(centralSize, 4);
    put(centralOffset, 4);
    put(0, 2);
    return bytes;
}

// A member that claims to inflate to a gigabyte is refused as too large, whether or not
// its bytes would open: the archive's listing tells its size, nothing is inflated.
TEST(ModelLoaderTest, AMemberThatInflatesToAGigabyteIsTooLarge)
{
    ScratchFolder folder;
    RefPointer<ScriptedLoader> loader = Make<ScriptedLoader>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const u32 gigabyte = 1u << 30;
    // The stored size is 2^30 / 1024 + 1 = 1048577 bytes, so the claimed ratio is just under 1024
    // to 1. Deflate can reach roughly 1032 to 1, so the claim is possible in itself and only the
    // size bound speaks against it.
    folder.Write("bomb.qbz", ArchiveClaiming("IMAGE100.QBZML", gigabyte / 1024 + 1, gigabyte));
    // The path is put together as text and not through ArchiveMember, so the test does not open
    // the archive itself before Load does.
    EXPECT_FALSE(loader->Load(PathIn(folder.Native() + "/bomb.qbz", "IMAGE100.QBZML"), *tree, 0));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail tooLarge"});
    EXPECT_EQ(loader->reads, 0);
}

// One record, the text it must write and the label shown when they differ. The RefPointer holds
// the record, so the bare `new` expressions in the table need no delete.
struct RecordTextCase
{
    const char* label;
    RefPointer<ModelLoader::Error> record;
    std::string text;
};

TEST(ModelLoaderErrorTest, EveryRecordWritesItsText)
{
    RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(3001);
    const RecordTextCase cases[] = {
        {"plain noError", new ModelLoader::Error(ModelLoader::noError, String()), "noError"},
        {"plain miscError with description",
         new ModelLoader::Error(ModelLoader::miscError, String("Could not open assets directory")),
         "miscError Description: Could not open assets directory"},
        {"plain unlisted kind", new ModelLoader::Error(3, String()), "unknown"},
        {"plain contentError kind", new ModelLoader::Error(ModelLoader::contentError, String()), "unknown"},
        {"content empty", new ModelLoader::ContentError(ModelLoader::ContentError::empty),
         "unknown error detail empty"},
        {"content missingQBZMLTag", new ModelLoader::ContentError(ModelLoader::ContentError::missingQBZMLTag),
         "unknown error detail missingQBZMLTag"},
        {"content missingBricks", new ModelLoader::ContentError(ModelLoader::ContentError::missingBricks),
         "unknown error detail missingBricks"},
        {"content missingBehaviorName",
         new ModelLoader::ContentError(ModelLoader::ContentError::missingBehaviorName),
         "unknown error detail missingBehaviorName"},
        {"content emptyAttributeKey", new ModelLoader::ContentError(ModelLoader::ContentError::emptyAttributeKey),
         "unknown error detail emptyAttributeKey"},
        {"content nestingTooDeep", new ModelLoader::ContentError(ModelLoader::ContentError::nestingTooDeep),
         "unknown error detail nestingTooDeep"},
        {"content tooLarge", new ModelLoader::ContentError(ModelLoader::ContentError::tooLarge),
         "unknown error detail tooLarge"},
        {"content past the table", new ModelLoader::ContentError(7), "unknown error detail unknown"},
        {"version", new ModelLoader::VersionError(Version{5, 0, 0, 0}, Version{4, 0, 0, 0}),
         "versionError expected Version 5 actual Version 4"},
        {"version with minor parts", new ModelLoader::VersionError(Version{5, 0, 0, 0}, Version{5, 0, 0, 7}),
         "versionError expected Version 5 actual Version 5.0.0.7"},
        {"parser", new ModelLoader::ParserError(), "parserError"},
        {"joint", new ModelLoader::JointError(), "jointError"},
        {"camera nonExistingCamera", new ModelLoader::CameraError(0), "cameraError error detail nonExistingCamera"},
        {"camera missingRefID", new ModelLoader::CameraError(1), "cameraError error detail missingRefID"},
        {"camera reusedRefID", new ModelLoader::CameraError(2), "cameraError error detail reusedRefID"},
        {"camera past the table", new ModelLoader::CameraError(3), "cameraError error detail unknown"},
        {"bi nonExistingCamera", new ModelLoader::BIError(0), "biError error detail nonExistingCamera"},
        {"bi nonExistingPart", new ModelLoader::BIError(1), "biError error detail nonExistingPart"},
        {"bi nestingTooDeep", new ModelLoader::BIError(2), "biError error detail nestingTooDeep"},
        {"bi tooManySteps", new ModelLoader::BIError(3), "biError error detail tooManySteps"},
        {"bi past the table", new ModelLoader::BIError(4), "biError error detail unknown"},
        {"brick missingRefID", new ModelLoader::BrickError(0), "brickError error detail missingRefID"},
        {"brick reusedRefID", new ModelLoader::BrickError(1), "brickError error detail reusedRefID"},
        {"brick missingDesignID", new ModelLoader::BrickError(2), "brickError error detail missingDesignID"},
        {"brick badPlacement", new ModelLoader::BrickError(3), "brickError error detail badPlacement"},
        {"brick past the table", new ModelLoader::BrickError(4), "brickError error detail unknown"},
        {"bone missingRefID", new ModelLoader::BoneError(0), "boneError error detail missingRefID"},
        {"bone reusedRefID", new ModelLoader::BoneError(1), "boneError error detail reusedRefID"},
        {"bone past the table", new ModelLoader::BoneError(3), "boneError error detail unknown"},
        {"rigid missingRefID", new ModelLoader::RigidError(0), "rigidError error detail missingRefID"},
        {"rigid reusedRefID", new ModelLoader::RigidError(1), "rigidError error detail reusedRefID"},
        {"rigid past the table", new ModelLoader::RigidError(2), "rigidError error detail unknown"},
        {"part without part", new ModelLoader::PartError(nullptr, 6), "partError error detail notOneMaterial"},
        {"part missingRefID", new ModelLoader::PartError(nullptr, 0), "partError error detail missingRefID"},
        {"part reusedRefID", new ModelLoader::PartError(nullptr, 1), "partError error detail reusedRefID"},
        {"part missingDesignID", new ModelLoader::PartError(nullptr, 2), "partError error detail missingDesignID"},
        {"part missingMaterial", new ModelLoader::PartError(part.Get(), 3),
         "partError error detail missingMaterial design id 3001"},
        {"part wrongMaterial", new ModelLoader::PartError(part.Get(), 4),
         "partError error detail wrongMaterial design id 3001"},
        {"part wrongDecoration", new ModelLoader::PartError(part.Get(), 5),
         "partError error detail wrongDecoration design id 3001"},
        {"part assembly", new ModelLoader::PartError(nullptr, 7), "partError error detail assembly"},
        {"part flex", new ModelLoader::PartError(nullptr, 8), "partError error detail flex"},
        {"part misc", new ModelLoader::PartError(nullptr, 9), "partError error detail misc"},
        {"part past the table", new ModelLoader::PartError(part.Get(), 10),
         "partError error detail unknown design id 3001"},
    };
    for (const RecordTextCase& entry : cases)
        EXPECT_EQ(RecordText(*entry.record), entry.text) << entry.label;
}

TEST(ModelLoaderErrorTest, TheTextIsAppendedToWhatTheStringHolds)
{
    RefPointer<ModelLoader::Error> record(new ModelLoader::BrickError(0));
    String text("Loader error: ");
    // Must add to the end: a record that assigned its text instead would lose the prefix.
    record->AppendDescription(text);
    EXPECT_EQ(ToStd(text), "Loader error: brickError error detail missingRefID");
}

TEST(ModelLoaderErrorTest, APartErrorKeepsItsPartAlive)
{
    RefPointer<ModelLoader::Error> record;
    {
        // The block ends the test's own hold on the part, so afterwards only the record can keep
        // it alive. The design id in the text is read from the part, so a record with a bare
        // pointer would be reading a part that is gone.
        RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(3001);
        record = new ModelLoader::PartError(part.Get(), ModelLoader::PartError::wrongMaterial);
    }
    EXPECT_EQ(RecordText(*record), "partError error detail wrongMaterial design id 3001");
}

} // namespace
} // namespace VARO
