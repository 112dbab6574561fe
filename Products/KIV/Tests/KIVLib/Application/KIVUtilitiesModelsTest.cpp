/*
 * Builds a small brick database in a temporary folder and checks how stored bricks turn into
 * palette bricks and into description text. The fixture writes the files, loads the database from
 * them and passes it to the utilities under test. Most tests start from one stored pair that fits
 * assembly 9100 and use it as it is, send it through the QBZML 5 writer and reader, or spoil it in
 * one respect. A stored brick that doesn't fit its design is expected to give a null palette
 * brick, not a partly filled one.
 */
#include "KIVLib/Application/KIVUtilities.h"

#include "Base/Platform.h"
#include "ModelIO/AssemblyTestSupport.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Resources/LocalizedString.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace VARO {
namespace {

// Primitives 1 (no surfaces), 3 (three surfaces), 5 (two), 7 (none) and 8 (none, a brick of
// its own); the assemblies 9000 (parts 1, 3, 5, 5) and 9100 (parts 7, 3).
class DatabaseFolder
{
public:
    // The folder member is declared further down but is constructed before this body runs, so
    // Write already has a directory to write to.
    DatabaseFolder()
    {
        // Other tests of the executable may have registered them already.
        RegisterStorageFactories();
        Write("Primitives/1.xml", BrickDatabaseTest::PrimitiveText("designname=\"One\""));
        // The second argument is the number of surfaces, and leaving it out gives a primitive
        // without any. The tests count materials and decorations against these numbers, so
        // changing one here changes which stored bricks fit.
        Write("Primitives/3.xml", BrickDatabaseTest::PrimitiveText("designname=\"Three\"", 3));
        Write("Primitives/5.xml", BrickDatabaseTest::PrimitiveText("designname=\"Five\"", 2));
        Write("Primitives/7.xml", BrickDatabaseTest::PrimitiveText("designname=\"Seven\""));
        Write("Primitives/8.xml", BrickDatabaseTest::PrimitiveText("designname=\"Eight\""));
        Write("Assemblies/9000.qbzml", BrickDatabaseTest::GearAssemblyText());
        Write("Assemblies/9100.qbzml", BrickDatabaseTest::PairAssemblyText());
    }

    // Opens the temporary folder through the root directory and loads the database from it. The
    // files must be written by then, which the constructor sees to.
    RefPointer<BrickDatabase> Load() const
    {
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(
            RootDirectory::Get()
                ->OpenDirectory(Platform::NativePathToPath(String(folder.Native().c_str())), false)
                .Get());
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one. After a failed load the caller still gets the
        // database object, and the test is marked as failed.
        EXPECT_TRUE(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()));
        return database;
    }

private:
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(folder.Native()) / relative;
        // An output stream doesn't create directories, so Primitives and Assemblies are made here
        // when their first file is written. For a directory that exists already the call does
        // nothing.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the line ends as given. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before anything reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    Testing::TemporaryFolder folder{"kivutilities"};
};

constexpr u32 PairAssembly = 9100; // parts of the designs 7 (no surfaces) and 3 (three surfaces)
constexpr u32 Single = 8;          // one part, no surfaces

// Appends a part to the owner and sets the links back from part to brick and from bone to part.
// The lists are taken as given and not checked against the design, which lets the tests build
// parts that don't fit.
RefPointer<StorageScene2::Part> AddStoredPart(StorageScene2::Brick& owner, u32 design,
                                              std::initializer_list<u32> materials,
                                              std::initializer_list<u32> decorations, u32 bones)
{
    RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(design);
    part->brick = &owner;
    for (u32 material : materials)
        part->materials.Append(material);
    for (u32 decoration : decorations)
        part->decorations.Append(decoration);
    for (u32 k = 0; k < bones; ++k)
    {
        RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
        // Bone 0 sits at (0, 2, 3) and bone 1 at (1, 2, 3). No placement is the identity, so a
        // transformation that was not carried over shows up in a comparison.
        bone->transformation.SetTranslation(Vector3(static_cast<float>(k), 2.0f, 3.0f));
        bone->part = part.Get();
        part->bones.Append(bone);
    }
    owner.parts.Append(part);
    return part;
}

// The pair assembly with its parts the other way round from the database's record.
RefPointer<StorageScene2::Brick> StoredPair()
{
    // A fresh brick on each call, so a test may change its copy without affecting another.
    RefPointer<StorageScene2::Brick> brick = Make<StorageScene2::Brick>();
    brick->designID = PairAssembly;
    brick->itemNos = "4711";
    // Design 3 has three surfaces and gets three materials, but two decorations: fewer decorations
    // than surfaces still fit. The zeros are there to check that such entries keep their place in
    // the list.
    AddStoredPart(*brick, 3, {21, 0, 23}, {0, 55}, 1);
    // A design without surfaces still takes exactly one material, and no decorations.
    AddStoredPart(*brick, 7, {26}, {}, 1);
    return brick;
}

std::string Utf8(const String& text)
{
    // The bytes are copied into the returned string before the temporary from ToUTF8 is destroyed
    // at the end of the statement.
    return text.ToUTF8().GetData();
}

class KIVUtilitiesModelsTest : public ::testing::Test
{
protected:
    // Must stay declared before the database: members are initialised in order, and Load needs the
    // files this one writes. Destruction runs the other way, so the database goes before its
    // folder.
    DatabaseFolder folder;
    RefPointer<BrickDatabase> database = folder.Load();
    KIVUtilities utilities;
};

TEST_F(KIVUtilitiesModelsTest, AStoredBrickBecomesAPaletteBrickWhateverTheOrderOfItsParts)
{
    const RefPointer<StorageScene2::Brick> stored = StoredPair();
    const RefPointer<BrickPalette::Brick> brick = utilities.CreatePaletteBrick(*stored, database.Get());
    ASSERT_TRUE(brick);
    EXPECT_EQ(brick->GetDesignID(), static_cast<s32>(PairAssembly));
    EXPECT_EQ(Utf8(brick->GetItemNos()), "4711");
    ASSERT_EQ(brick->GetNumberOfParts(), 2u);
    const BrickPalette::Part& first = *brick->GetPart(0);
    // The palette brick keeps the stored order, 3 and then 7, although the database lists 7 first.
    // Parts are thus matched by design and not by position.
    EXPECT_EQ(first.designID, 3u);
    // The 0 in the middle comes through as 0 and isn't replaced by a neighbouring material.
    EXPECT_EQ(std::vector<u32>(first.materials.begin(), first.materials.end()),
              (std::vector<u32>{21, 0, 23}));
    EXPECT_EQ(std::vector<u32>(first.decorations.begin(), first.decorations.end()),
              (std::vector<u32>{0, 55}));
    ASSERT_EQ(first.boneTransformations.GetSize(), 1u);
    EXPECT_EQ(first.boneTransformations[0], stored->parts[0]->bones[0]->transformation);
    EXPECT_EQ(brick->GetPart(1)->designID, 7u);

    RefPointer<StorageScene2::Brick> single = Make<StorageScene2::Brick>();
    single->designID = Single;
    // Brick and part share design 8, a primitive that belongs to no assembly. A brick of one part
    // needs no assembly record.
    AddStoredPart(*single, Single, {21}, {}, 1);
    EXPECT_TRUE(utilities.CreatePaletteBrick(*single, database.Get()));
}

// What our own writer saved, read back, is a palette brick again: decorations on every
// surface the design has, the first of which the format leaves out.
TEST_F(KIVUtilitiesModelsTest, ADecoratedBrickSavedAndReadBackIsAPaletteBrick)
{
    // Three decorations fill all surfaces of design 3, two leave the last one out, and {0, 0, 66}
    // has a second zero that must survive as well as the first.
    for (const std::vector<u32>& decorations :
         {std::vector<u32>{0, 55, 66}, std::vector<u32>{0, 55}, std::vector<u32>{0, 0, 66}})
    {
        RefPointer<StorageScene2> model = Make<StorageScene2>();
        RefPointer<StorageScene2::Brick> stored = StoredPair();
        stored->parts[0]->decorations.Clear();
        for (u32 decoration : decorations)
            stored->parts[0]->decorations.Append(decoration);
        model->bricks.Append(stored);
        // Checked before saving, so that a failure further down points to the writer or the reader
        // and not to the brick built here.
        ASSERT_TRUE(utilities.CreatePaletteBrick(*stored, database.Get()));

        RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
        AString document;
        saver->WriteDocument(document, *model);
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database.Get());
        RefPointer<StorageScene2> read = Make<StorageScene2>();
        ASSERT_TRUE(loader->Read(document, *read, 0)) << document.GetData();
        ASSERT_EQ(read->bricks.GetSize(), 1u);
        const RefPointer<BrickPalette::Brick> brick = utilities.CreatePaletteBrick(*read->bricks[0], database.Get());
        ASSERT_TRUE(brick) << document.GetData();
        const BasicArray<u32>& kept = brick->GetPart(0)->decorations;
        // The list must come back with its exact length: {0, 55} may not be padded to three
        // entries, nor may a leading 0 be lost.
        EXPECT_EQ(std::vector<u32>(kept.begin(), kept.end()), decorations) << document.GetData();
    }
}

TEST_F(KIVUtilitiesModelsTest, AStoredBrickThatDoesNotFitItsDesignGivesNoPaletteBrick)
{
    // One way to make the pair unfit, with the text that names it when the check fails.
    struct Case
    {
        const char* what;
        std::function<void(StorageScene2::Brick&)> spoil;
    };
    // Each entry starts from the valid pair. Design 3 as the brick's own design is in the
    // database, but as a primitive, so it can't account for a brick with the two parts 3 and 7.
    const Case cases[] = {
        {"design unknown to the database", [](StorageScene2::Brick& b) { b.designID = 424242; }},
        {"a part design of the primitives only", [](StorageScene2::Brick& b) { b.designID = 3; }},
        {"a part of another design", [](StorageScene2::Brick& b) { b.parts[1]->designID = 1; }},
        {"one part too few", [](StorageScene2::Brick& b) { b.parts.Erase(1); }},
        {"a part's design twice, another's not at all",
         [](StorageScene2::Brick& b) {
             // Part 7 becomes a second part 3. It also gets three materials to match the three
             // surfaces, so that the repeated design is what is wrong and not the material count.
             b.parts[1]->designID = 3;
             b.parts[1]->materials.Resize(3, 21);
         }},
        {"one part too many", [](StorageScene2::Brick& b) { AddStoredPart(b, 7, {26}, {}, 1); }},
        {"a bone too few", [](StorageScene2::Brick& b) { b.parts[0]->bones.Clear(); }},
        {"a bone too many",
         [](StorageScene2::Brick& b) {
             // Held in a variable of its own so that Append isn't handed an element of the very
             // array it is growing.
             const RefPointer<StorageScene2::Bone> again = b.parts[1]->bones[0];
             b.parts[1]->bones.Append(again);
         }},
        {"a bone missing from an older file",
         [](StorageScene2::Brick& b) { b.parts[0]->bones[0] = nullptr; }},
        {"a part missing from an older file", [](StorageScene2::Brick& b) { b.parts[1] = nullptr; }},
        {"a material too many", [](StorageScene2::Brick& b) { b.parts[0]->materials.Append(21); }},
        {"a material too few", [](StorageScene2::Brick& b) { b.parts[0]->materials.Erase(2); }},
        {"two materials on a design without surfaces",
         [](StorageScene2::Brick& b) { b.parts[1]->materials.Append(21); }},
        {"no material on a design without surfaces",
         [](StorageScene2::Brick& b) { b.parts[1]->materials.Clear(); }},
        {"a decoration on a design without surfaces",
         [](StorageScene2::Brick& b) { b.parts[1]->decorations.Append(0); }},
        {"more decorations than surfaces",
         [](StorageScene2::Brick& b) {
             // The part starts with {0, 55}. One more entry would make three and still fit the
             // three surfaces, so it takes two to reach four.
             b.parts[0]->decorations.Append(1);
             b.parts[0]->decorations.Append(2);
         }},
    };
    for (const Case& c : cases)
    {
        // Built anew inside the loop, so the damage of one case doesn't carry over into the next.
        RefPointer<StorageScene2::Brick> stored = StoredPair();
        c.spoil(*stored);
        EXPECT_FALSE(utilities.CreatePaletteBrick(*stored, database.Get())) << c.what;
    }
    // The brick itself is valid here, which leaves the null database as the reason for the empty
    // result.
    EXPECT_FALSE(utilities.CreatePaletteBrick(*StoredPair(), nullptr)) << "without a database";
}

TEST_F(KIVUtilitiesModelsTest, AStoredBrickIsDescribedWithItsPartsMaterialsAndDecorations)
{
    // Material names are looked up instead of written out, so the expected text holds whatever the
    // string table supplies for them.
    const std::string material21 = Utf8(LocalizedString(String("Material21")).GetText());
    const std::string material23 = Utf8(LocalizedString(String("Material23")).GetText());
    const std::string material26 = Utf8(LocalizedString(String("Material26")).GetText());
    const std::string pairName = Utf8(database->GetDesignName(PairAssembly));

    // Part 3 has materials {21, 0, 23}, and its 0 is described as 21. Of its decorations {0, 55}
    // the 0 is left out and 55 is listed with its index, counted from zero, as "1, 55". Parts
    // appear in stored order.
    EXPECT_EQ(Utf8(utilities.GetModelBrickDescription(database.Get(), *StoredPair())),
              pairName +
                  "\r\nAssembly: 9100 (4711) \r\n"
                  "  Part: 3\r\n"
                  "    Material: 21 - " +
                  material21 +
                  "\r\n"
                  "    Material: 21 - " +
                  material21 +
                  "\r\n"
                  "    Material: 23 - " +
                  material23 +
                  "\r\n"
                  "    Deco: 1, 55\r\n"
                  "  Part: 7\r\n"
                  "    Material: 26 - " +
                  material26 + "\r\n");

    RefPointer<StorageScene2::Brick> single = Make<StorageScene2::Brick>();
    single->designID = Single;
    AddStoredPart(*single, Single, {21}, {}, 1);
    // A single part is described without the assembly line and without indentation. The brick has
    // no item numbers, which leaves the brackets empty, and "Eight" is the design name written to
    // Primitives/8.xml.
    EXPECT_EQ(Utf8(utilities.GetModelBrickDescription(database.Get(), *single)),
              "Eight\r\nPart: 8 () \r\nMaterial: 21 - " + material21 + "\r\n");
}

} // namespace
} // namespace VARO
